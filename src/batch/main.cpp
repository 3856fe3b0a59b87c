// tarnel-batch: the editor's image operations on files from the command line.

#include <iostream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "core/version.h"
#include "io/os_files.h"

int main(int argc, char** argv) {
    using namespace tarnel::batch;
    // File names as UTF-8, whatever the system's own encoding of them.
    const std::vector<std::string> args = tarnel::os::utf8Arguments(argc, argv);
    const ParseResult parsed = parseArguments(args);
    if (parsed.help) {
        std::cout << usageText();
        return kExitOk;
    }
    if (parsed.version) {
        std::cout << "tarnel-batch " << tarnel::kVersion << "\n";
        return kExitOk;
    }
    if (parsed.compare) return runCompare(*parsed.compare, std::cout, std::cerr);
    if (!parsed.job) {
        std::cerr << "tarnel-batch: " << parsed.error << "\n";
        return kExitUsage;
    }
    // An interrupted run leaves no temporary file beside the output.
    tarnel::os::removeTemporaryOnSignals();
    if (parsed.job->many) return runManyFiles(*parsed.job, std::cout, std::cerr, tarnel::os::stderrIsTerminal());
    return runJob(*parsed.job, std::cout, std::cerr);
}
