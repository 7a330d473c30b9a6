// A file of the publisher's tools that must not exist yet, written whole or not at all: the
// key files of keygen, the secret one readable and writable by its owner alone.
#ifndef FENWIX_TOOLS_SIGN_NEW_FILE_H
#define FENWIX_TOOLS_SIGN_NEW_FILE_H

#include <string>

namespace fenwix_sign {

// Writes text into a new file at path, for its owner alone when ownerOnly (otherwise readable by
// everyone, as files of the owner's are). False, with the system's reason in error, when the
// file exists or cannot be written whole; nothing of it is left then.
bool writeNewFile(const std::string& path, const std::string& text, bool ownerOnly,
                  std::string* error);

}  // namespace fenwix_sign

#endif
