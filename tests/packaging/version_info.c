/* Prints the version resource of the DLL named, as Windows reads it for the file's properties:
 * the fixed file and product versions, then the FileVersion, ProductVersion and
 * OriginalFilename texts of the first translation, one per line. Ends with 1 when the file has
 * no version resource. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static const char* text(void* data, WORD language, WORD codePage, const char* name) {
    char path[128];
    char* value = NULL;
    UINT length = 0;
    sprintf(path, "\\StringFileInfo\\%04x%04x\\%s", language, codePage, name);
    if (!VerQueryValueA(data, path, (void**)&value, &length) || length == 0) {
        return "(none)";
    }
    return value;
}

int main(int argc, char** argv) {
    DWORD handle = 0;
    DWORD size;
    void* data;
    VS_FIXEDFILEINFO* fixed = NULL;
    WORD* translation = NULL;
    UINT length = 0;
    if (argc != 2) {
        fprintf(stderr, "usage: version_info DLL\n");
        return 2;
    }
    size = GetFileVersionInfoSizeA(argv[1], &handle);
    data = size == 0 ? NULL : malloc(size);
    if (data == NULL || !GetFileVersionInfoA(argv[1], 0, size, data) ||
        !VerQueryValueA(data, "\\", (void**)&fixed, &length) || length < sizeof *fixed ||
        !VerQueryValueA(data, "\\VarFileInfo\\Translation", (void**)&translation, &length) ||
        length < 2 * sizeof(WORD)) {
        fprintf(stderr, "%s has no version resource\n", argv[1]);
        return 1;
    }
    printf("file %lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xffff,
           fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xffff);
    printf("product %lu.%lu.%lu.%lu\n", fixed->dwProductVersionMS >> 16,
           fixed->dwProductVersionMS & 0xffff, fixed->dwProductVersionLS >> 16,
           fixed->dwProductVersionLS & 0xffff);
    printf("FileVersion %s\n", text(data, translation[0], translation[1], "FileVersion"));
    printf("ProductVersion %s\n", text(data, translation[0], translation[1], "ProductVersion"));
    printf("OriginalFilename %s\n", text(data, translation[0], translation[1], "OriginalFilename"));
    free(data);
    return 0;
}
