// The record behind a fenwix_record handle: a game's own, or the one its service object owns.
#ifndef FENWIX_ENTRY_C_RECORD_H
#define FENWIX_ENTRY_C_RECORD_H

#include "fenwix.h"
#include "fenwix_c.h"

#include <memory>

struct fenwix_record {
    // Set for a record the game created and frees; empty for a service's record.
    std::unique_ptr<orvak::fenwix::GameRegistryInfo> own;
    orvak::fenwix::GameRegistryInfo* info = nullptr;
};

#endif
