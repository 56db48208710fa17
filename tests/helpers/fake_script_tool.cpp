// Stand-in for the script tool. Called as `fake_script_tool -e SCRIPT`, it does what the
// script's first word says:
//   tabs                 print a two-window tab listing and succeed
//   echo                 print the script text itself and succeed
//   exit N [TEXT]        write TEXT to standard error and exit with N
//   slow                 wait 30 s (dies on SIGTERM)
//   stubborn             ignore SIGTERM and wait 30 s (only SIGKILL ends it)
//   graceful             exit with status 0 as soon as SIGTERM arrives
//   flood N              write N bytes to both streams, interleaved, then succeed
//   crash                die of SIGSEGV
//   badutf8              print bytes that are not UTF-8
// Called any other way, it appends its arguments (NUL-separated, one run per line) to the
// file named by $FAKE_TOOL_RECORD and exits.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

void waitSeconds(int seconds)
{
    for (int i = 0; i < seconds * 10; ++i)
        ::usleep(100000);
}

void onTermExitZero(int)
{
    ::_exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || std::strcmp(argv[1], "-e") != 0) {
        if (const char *record = std::getenv("FAKE_TOOL_RECORD")) {
            if (FILE *f = std::fopen(record, "ab")) {
                for (int i = 1; i < argc; ++i)
                    std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
                std::fputc('\n', f);
                std::fclose(f);
            }
        }
        return 0;
    }
    const std::string script = argv[2];
    const std::string word = script.substr(0, script.find(' '));
    const std::string rest = script.find(' ') == std::string::npos ? "" : script.substr(script.find(' ') + 1);

    if (word == "tabs") {
        const char out[] = "101|||https://news.example.com/today\n202|||about:blank\n";
        writeAll(1, out, sizeof out - 1);
        return 0;
    }
    if (word == "echo") {
        writeAll(1, script.data(), script.size());
        return 0;
    }
    if (word == "exit") {
        const int code = std::atoi(rest.c_str());
        const size_t space = rest.find(' ');
        if (space != std::string::npos)
            writeAll(2, rest.data() + space + 1, rest.size() - space - 1);
        return code;
    }
    if (word == "slow") {
        waitSeconds(30);
        return 0;
    }
    if (word == "stubborn") {
        std::signal(SIGTERM, SIG_IGN);
        waitSeconds(30);
        return 0;
    }
    if (word == "graceful") {
        std::signal(SIGTERM, onTermExitZero);
        waitSeconds(30);
        return 0;
    }
    if (word == "flood") {
        const long total = std::atol(rest.c_str());
        std::string chunk(4096, 'o');
        std::string echunk(4096, 'e');
        for (long written = 0; written < total;) {
            const size_t n = size_t(std::min<long>(4096, total - written));
            writeAll(1, chunk.data(), n);
            writeAll(2, echunk.data(), n);
            written += long(n);
        }
        return 0;
    }
    if (word == "crash") {
        std::raise(SIGSEGV);
        return 0;
    }
    if (word == "badutf8") {
        const char out[] = "ok\xff\xfe!";
        writeAll(1, out, sizeof out - 1);
        return 0;
    }
    writeAll(2, "unknown script\n", 15);
    return 1;
}
