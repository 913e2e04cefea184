// kfg_lint FILE...: prints "path:line: message" for every trap found in the
// configuration-language files; files named gfx.kfg and gfx3d.kfg are also
// checked against the keys of the effect definitions, and fisica.kfg against
// those of the physics sets. Exit code 0 with no findings, 1 with findings, 2
// on a usage error or a file that cannot be read.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "KfgLint.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s FILE.kfg...\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const char* path = argv[i];
        FILE* file = fopen(path, "rb");
        if (!file) {
            fprintf(stderr, "%s: can't open: %s\n", path, strerror(errno));
            status = 2;
            continue;
        }
        LintReport report = LintConfigStream(file, SchemaForPath(path));
        fclose(file);
        for (const LintFinding& finding : report.findings) printf("%s:%d: %s\n", path, finding.line, finding.message.c_str());
        if (report.readFailed) {
            fprintf(stderr, "%s: can't read the file\n", path);
            status = 2;
        } else if (!report.findings.empty() && status == 0) {
            status = 1;
        }
    }
    return status;
}
