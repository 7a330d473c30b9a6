// Writes the arguments it was given, as its C runtime split them, to the file named by the first,
// one argument per line of the form <length>:<bytes>, and the file is complete once renamed from
// <file>.part, so that a reader never sees half of it.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::string done = argv[1];
    const std::string part = done + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (out == nullptr) {
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        std::fprintf(out, "%zu:", argument.size());
        std::fwrite(argument.data(), 1, argument.size(), out);
        std::fputc('\n', out);
    }
    std::fclose(out);
    return std::rename(part.c_str(), done.c_str()) == 0 ? 0 : 1;
}
