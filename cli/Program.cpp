/*
 * Runs one command-line invocation and returns its exit code. The arguments are parsed first; then
 * either simulated boards, when the options ask for them, or the hardware serves as the board
 * source for the command's session. After a simulated run, the boards' state can be written to a
 * dump file.
 */
#include "cli/Program.h"

#include <cstdint>
#include <memory>
#include <span>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/SimDump.h"
#include "platform/Platform.h"

namespace cli {
namespace {

bool WriteSimDump(SimulatedBoards& boards, const std::string& file, Console& console)
{
    // Invalid UTF-8 is replaced rather than thrown on, so an odd byte in a board's data cannot
    // stop the dump.
    const std::string text =
        SimDump(boards).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // A dump is made afresh by each run: the last one's gives way to it.
    const std::string problem = platform::SaveFile(file, bytes, true, {});
    if (problem.empty())
        return true;
    ReportUsageError(console, "--sim-dump " + file + ": cannot be written: " + problem);
    return false;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progressShown)
{
    const ParsedCommandLine parsed = ParseCommandLine(args, out, err);
    if (!parsed.options)
        return parsed.exitCode;
    const Options& options = *parsed.options;

    Console console(out, err, progressShown);
    std::unique_ptr<SimulatedBoards> simulated;
    std::unique_ptr<BoardSource> hardware;
    // Only one of the two owners is filled; source points into it, and both live until return, so
    // the session's reference stays valid throughout.
    BoardSource* source = nullptr;
    if (options.sim) {
        simulated = std::make_unique<SimulatedBoards>(*options.sim);
        source = simulated.get();
    } else {
        hardware = std::make_unique<HardwareBoards>();
        source = hardware.get();
    }

    Session session{options, *source, console};
    int exitCode = RunCommand(session);
    if (simulated && !options.simDumpFile.empty() && !WriteSimDump(*simulated, options.simDumpFile, console))
        exitCode = exitCode == ExitSuccess ? ExitUsageError : exitCode;
    return exitCode;
}

}  // namespace cli
