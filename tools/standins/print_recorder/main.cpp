// A stand-in for the outside print program. Each start appends one line to the file named by
// PRINT_RECORDER_LOG (else "print_recorder.log" in the working folder): the number of
// arguments, then each argument, then "LPDEST=" and the destination printer when the program
// was given one, separated by tabs. The line is written with one call on a
// file opened for appending, so copies started together never mix their lines.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* log = std::getenv("PRINT_RECORDER_LOG");
    std::string line = std::to_string(argc - 1);
    for (int i = 1; i < argc; ++i) line += std::string("\t") + argv[i];
    if (const char* destination = std::getenv("LPDEST")) line += std::string("\tLPDEST=") + destination;
    line += '\n';
    int fd = ::open(log && *log ? log : "print_recorder.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return written ? 0 : 1;
}
