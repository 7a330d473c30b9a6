#ifndef FENWIX_RECORDS_REFERRAL_ID_H
#define FENWIX_RECORDS_REFERRAL_ID_H

namespace records {

// When refId is unset, takes the game set id of gameId's record (0 without a record) and
// stores it as "refid" under SOFTWARE\Orvak; a failed write is ignored.
void fillUnsetRefId(int gameId);

}  // namespace records

#endif
