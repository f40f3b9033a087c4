#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/program.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    if (parsed.error.empty() && !parsed.options.help) parsed.error = app::CheckOptionFiles(parsed.options);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "mower: %s\n\n%s", parsed.error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }
    app::Program program(parsed.options);
    return program.Run();
}
