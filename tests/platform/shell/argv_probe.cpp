// Writes down how it was started, for the shell tests: whether it leads its own session,
// whether its input is /dev/null, then every argument followed by a NUL, then, when
// ARGV_PROBE_SHOW names variables (separated by ","), "NAME=value" or "NAME unset" for each on a
// line of its own. The file named in ARGV_PROBE_OUT appears whole (written aside, then renamed).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("ARGV_PROBE_OUT");
    if (out == nullptr) return 2;
    struct stat input {}, null {};
    bool inputIsNull = fstat(STDIN_FILENO, &input) == 0 && stat("/dev/null", &null) == 0 &&
                       input.st_rdev == null.st_rdev && S_ISCHR(input.st_mode);
    std::string text = std::string(getsid(0) == getpid() ? "own-session" : "shared-session") + "\n" +
                       (inputIsNull ? "input-null" : "input-inherited") + "\n";
    for (int i = 1; i < argc; ++i) text += std::string(argv[i]) + '\0';
    if (const char* show = std::getenv("ARGV_PROBE_SHOW")) {
        std::string names = show;
        for (std::size_t start = 0; start <= names.size();) {
            std::size_t end = names.find(',', start);
            if (end == std::string::npos) end = names.size();
            const std::string name = names.substr(start, end - start);
            const char* value = std::getenv(name.c_str());
            text += value ? name + "=" + value + "\n" : name + " unset\n";
            start = end + 1;
        }
    }
    std::string aside = std::string(out) + ".part";
    FILE* file = std::fopen(aside.c_str(), "wb");
    if (file == nullptr) return 3;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return std::rename(aside.c_str(), out) == 0 ? 0 : 4;
}
