// Objects at file scope that the library's load-time entry uses must exist before it runs.
// The entry is an ELF constructor of the default priority, and the order of static
// initialisation across files is not defined, so such objects are marked FENWIX_EARLY: they
// are initialised ahead of every default-priority constructor, whatever order the linker chose.
#ifndef FENWIX_PLATFORM_EARLY_INIT_H
#define FENWIX_PLATFORM_EARLY_INIT_H

#define FENWIX_EARLY __attribute__((init_priority(1000)))

#endif
