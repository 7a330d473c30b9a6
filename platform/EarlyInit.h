// Objects at file scope that the library's load-time entry uses must exist before it runs.
// On Linux the entry is an ELF constructor of the default priority, and the order of static
// initialisation across files is not defined, so such objects are marked FENWIX_EARLY: they
// are initialised ahead of every default-priority constructor, whatever order the linker chose.
// MinGW's GCC honours the priority as well, and there DllMain runs after every constructor.
#ifndef FENWIX_PLATFORM_EARLY_INIT_H
#define FENWIX_PLATFORM_EARLY_INIT_H

#define FENWIX_EARLY __attribute__((init_priority(1000)))

#endif
