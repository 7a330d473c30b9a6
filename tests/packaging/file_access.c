/* Prints who may open the file named, as Windows reads its access list: one line for each
 * entry that grants access, "user" for the user running this program, otherwise the entry's
 * SID (S-1-1-0 is Everyone, S-1-5-18 the system itself). Ends with 1 when the list cannot be
 * read. */
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <stdio.h>

static PSID current_user(void) {
    static unsigned char buffer[256];
    HANDLE token = NULL;
    DWORD size = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return NULL;
    }
    if (!GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
        CloseHandle(token);
        return NULL;
    }
    CloseHandle(token);
    return ((TOKEN_USER*)buffer)->User.Sid;
}

int main(int argc, char** argv) {
    PACL list = NULL;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    PSID user = current_user();
    WORD i;
    if (argc != 2) {
        fprintf(stderr, "usage: file_access FILE\n");
        return 2;
    }
    if (user == NULL ||
        GetNamedSecurityInfoA(argv[1], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, NULL, NULL, &list,
                              NULL, &descriptor) != ERROR_SUCCESS ||
        list == NULL) {
        fprintf(stderr, "the access list of %s cannot be read\n", argv[1]);
        return 1;
    }
    for (i = 0; i < list->AceCount; ++i) {
        ACE_HEADER* entry = NULL;
        char* name = NULL;
        PSID sid;
        if (!GetAce(list, i, (void**)&entry) || entry->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            continue;
        }
        sid = &((ACCESS_ALLOWED_ACE*)entry)->SidStart;
        if (EqualSid(sid, user)) {
            printf("user\n");
        } else if (ConvertSidToStringSidA(sid, &name)) {
            printf("%s\n", name);
            LocalFree(name);
        }
    }
    LocalFree(descriptor);
    return 0;
}
