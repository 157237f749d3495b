// tarvik-uhid-board: a Morvane board without hardware. The simulated board's firmware model
// answers behind a real HID device created through /dev/uhid, so the kernel, udev, hidapi and
// every Tarvik program see a board on the USB bus. Needs root (or access to /dev/uhid).
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "uhid/BoardSettings.h"
#include "uhid/VirtualBoard.h"

namespace {

// Every answer and report goes to standard output as one line and is flushed at once, so a process
// reading through a pipe sees each line as soon as it is written.
void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Filled in by main from the command line; Program keeps a reference to it for its whole run, so
// dump, SIGUSR2 and the final flash write all read flashOut from here.
struct Options {
    uhid::VirtualBoardOptions board;
    bool mouse = false;
    // The text of each --fault as given; Run adds each one with zero exchanges so far, so AFTER
    // counts from the board's start.
    std::vector<std::string> faults;
    std::string flashOut;
    // Board settings given on the command line, with their values, in the table's order.
    std::vector<std::pair<std::string, std::string>> settings;
};

// Shown as the footer of --help; the words it lists are the ones Command and OnSignal act on, so a
// change to either belongs here too.
const char* const CommandHelp =
    "Commands on standard input, one a line, each answered by \"ok COMMAND\" or \"error: REASON\":\n"
    "  unplug, plug, replug      the board leaves, comes back, or both\n"
    "  mouse-plug, mouse-unplug  the mouse beside the board\n"
    "  fault KIND[:AFTER]        a fault of one exchange, AFTER exchanges from now (default 0: the next)\n"
    "  fault KIND@N              a fault of exchange N from the board's start, still to come (see --fault)\n"
    "  dump [FILE]               write the flash to FILE (default: --flash-out)\n"
    "  quit                      end, as end of input, SIGINT and SIGTERM do\n"
    "  any board setting above, without its dashes: NAME [VALUE]\n"
    "SIGUSR1 unplugs the board or plugs it back in; SIGUSR2 writes the flash to --flash-out.\n"
    "With --gadget the board is a USB device: on a machine whose USB port works as a device port, the PC at the "
    "other end of the cable sees a Morvane board. It needs configfs (mounted at /sys/kernel/config) and the "
    "modules libcomposite and usb_f_hid; unplug unbinds the gadget from its controller, plug binds it again (also "
    "after an unbind from outside), and the gadget is removed at exit. With dummy_hcd loaded, the machine sees its "
    "own board.\n"
    "A small computer with a USB device port as a board, once its controller's driver runs in peripheral mode "
    "(/sys/class/udc lists it), as root:\n"
    "  modprobe libcomposite && modprobe usb_f_hid\n\n"
    "  mountpoint -q /sys/kernel/config || mount -t configfs none /sys/kernel/config\n\n"
    "  tarvik-uhid-board --gadget --uniq MRV-1234 --serial 1234\n\n"
    "(with --udc NAME where there are several controllers), then a cable from that port to the PC; on the PC the "
    "udev rule lets the logged-in user open the board.";

// Runs one poll loop over signals, the board, the mouse and standard input until m_done is set,
// then unplugs both devices and writes the flash if --flash-out was given.
class Program {
public:
    // Say is handed to the board as its reporter, so the board's own messages (plugged, unplugged,
    // late reply) share stdout with the command answers.
    explicit Program(const Options& options) : m_options(options), m_board(options.board, Say) {}

    int Run();

private:
    void Command(const std::string& line);
    std::string Apply(const std::string& name, const std::string& value);
    std::string Dump(const std::string& path);
    void ReadInput();
    void OnSignal(int signalFd);

    const Options& m_options;
    uhid::VirtualBoard m_board;
    // Bytes read from standard input that do not yet end in a newline; they are kept across reads
    // so a command split between two reads runs once, whole.
    std::string m_input;
    // Cleared at end of input; the poll loop then gives standard input's slot fd -1, which poll
    // ignores.
    bool m_readInput = true;
    // Set by quit, by end of input and by any handled signal except SIGUSR1 and SIGUSR2; the loop
    // in Run checks it once per pass.
    bool m_done = false;
};

// Any word that is not a built-in command is looked up as a board setting; the setting's own apply
// returns the refusal text, or empty when it took the value.
std::string Program::Apply(const std::string& name, const std::string& value)
{
    const uhid::BoardSetting* setting = uhid::FindBoardSetting(name);
    if (setting == nullptr)
        return "no command \"" + name + "\"";
    // A setting with a valueName needs a second word, so its name alone is refused here before
    // apply is called; a setting without one ignores the value.
    if (setting->valueName != nullptr && value.empty())
        return name + " needs a value " + setting->valueName;
    return setting->apply(m_board.Model(), value);
}

std::string Program::Dump(const std::string& path)
{
    // An empty path is refused before DumpFlash is tried; the result is empty on success, else a
    // line for the user.
    if (path.empty())
        return "no file to write the flash to (give one, or --flash-out)";
    std::string error;
    return m_board.DumpFlash(path, error) ? std::string() : "flash not written: " + error;
}

void Program::Command(const std::string& line)
{
    std::istringstream words(line);
    std::string name;
    std::string value;
    // Only the first two whitespace-separated words count: "fault KIND:2 extra" runs fault with
    // KIND:2 and ignores the rest, and a blank line gets no answer at all.
    words >> name >> value;
    if (name.empty())
        return;
    std::string error;
    if (name == "unplug") {
        m_board.UnplugBoard();
    } else if (name == "plug") {
        if (!m_board.PlugBoard())
            error = m_board.LastError();
    } else if (name == "replug") {
        // UnplugBoard does nothing when the board is already out, so replug on an unplugged board
        // acts as plug.
        m_board.UnplugBoard();
        if (!m_board.PlugBoard())
            error = m_board.LastError();
    } else if (name == "mouse-plug") {
        if (!m_board.PlugMouse())
            error = m_board.LastError();
    } else if (name == "mouse-unplug") {
        m_board.UnplugMouse();
    } else if (name == "fault") {
        // AFTER counts from the exchanges the board has made so far, so "fault KIND:0" hits the
        // next exchange whatever the count is.
        error = m_board.Faults().Add(value, m_board.Exchanges());
    } else if (name == "dump") {
        // A bare dump falls back to --flash-out; if that is empty too, Dump refuses.
        error = Dump(value.empty() ? m_options.flashOut : value);
    } else if (name == "quit") {
        m_done = true;
    } else {
        error = Apply(name, value);
    }
    // The ok answer repeats the whole line as typed, value included.
    Say(error.empty() ? "ok " + line : "error: " + error);
}

void Program::ReadInput()
{
    char chunk[512];
    // One read per readable event; it may hold part of a line, several lines, or both.
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // Zero is end of input, and a failed read is treated the same way.
    if (count <= 0) {
        // End of input ends the program (a test that dies takes its board with it), unless
        // there never was any input: a board started with </dev/null runs until a signal.
        struct stat info {};
        // A character device that is not a terminal is taken to be /dev/null: it gave end of input
        // at once, so the board keeps running until a signal instead of ending.
        const bool nullDevice = ::fstat(STDIN_FILENO, &info) == 0 && S_ISCHR(info.st_mode) && !::isatty(STDIN_FILENO);
        m_readInput = false;
        m_done = !nullDevice;
        return;
    }
    m_input.append(chunk, static_cast<std::size_t>(count));
    // Each complete line is cut out and run in order, and a trailing piece without a newline waits
    // for the next read; a buffer holding plug, a newline, then unp runs plug and keeps unp.
    for (std::size_t end; (end = m_input.find('\n')) != std::string::npos;) {
        const std::string line = m_input.substr(0, end);
        m_input.erase(0, end + 1);
        Command(line);
    }
}

void Program::OnSignal(int signalFd)
{
    signalfd_siginfo info{};
    // One queued signal is read from the signalfd; a short read leaves it unhandled.
    if (::read(signalFd, &info, sizeof info) != sizeof info)
        return;
    // SIGUSR1 toggles the board: a plugged board is unplugged, otherwise it is plugged, and since
    // no command is waiting for an answer a failure is reported on its own line.
    if (info.ssi_signo == SIGUSR1) {
        if (m_board.BoardPlugged())
            m_board.UnplugBoard();
        else if (!m_board.PlugBoard())
            Say("error: " + m_board.LastError());
    } else if (info.ssi_signo == SIGUSR2) {
        const std::string error = Dump(m_options.flashOut);
        Say(error.empty() ? "flash written to " + m_options.flashOut : "error: " + error);
    } else {
        // Any other signal in the handled set (SIGINT, SIGTERM, SIGHUP) ends the loop, with the
        // same cleanup as quit.
        m_done = true;
    }
}

int Program::Run()
{
    // Settings are applied before the board is plugged, in the table's order, so the host's first
    // exchange already sees them; a refused one exits with status 2.
    for (const auto& [name, value] : m_options.settings) {
        if (const std::string error = Apply(name, value); !error.empty()) {
            std::fprintf(stderr, "tarvik-uhid-board: --%s: %s\n", name.c_str(), error.c_str());
            return 2;
        }
    }
    for (const std::string& fault : m_options.faults) {
        if (const std::string error = m_board.Faults().Add(fault, 0); !error.empty()) {
            std::fprintf(stderr, "tarvik-uhid-board: --fault: %s\n", error.c_str());
            return 2;
        }
    }

    // The handled signals are blocked before the signalfd is made, so they no longer interrupt the
    // process and arrive instead as poll events, handled between the other events.
    sigset_t handled;
    sigemptyset(&handled);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2})
        sigaddset(&handled, s);
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    const int signalFd = signalfd(-1, &handled, SFD_CLOEXEC);

    // Status 1 when the board, or the mouse with --mouse, cannot be created.
    if (!m_board.PlugBoard() || (m_options.mouse && !m_board.PlugMouse())) {
        std::fprintf(stderr, "tarvik-uhid-board: %s\n", m_board.LastError().c_str());
        return 1;
    }
    while (!m_done) {
        // The fds are fetched anew on each pass, and their order fixes the indices 0 to 3 tested
        // below.
        std::vector<pollfd> fds = {{signalFd, POLLIN, 0}, {m_board.BoardFd(), POLLIN, 0}, {m_board.MouseFd(), POLLIN, 0},
                                   {m_readInput ? STDIN_FILENO : -1, POLLIN, 0}};
        // The timeout is the time until the earliest pending reply in whole milliseconds, rounded
        // up, or -1 (no timeout) when none is pending; a reply due in 2.3 ms gives 3.
        const auto wait = m_board.UntilNextReply(uhid::Clock::now());
        // A failed poll, one cut short by an interruption for instance, just starts the next pass.
        if (::poll(fds.data(), fds.size(), wait ? static_cast<int>(wait->count()) : -1) < 0)
            continue;
        const auto now = uhid::Clock::now();
        if (fds[0].revents & POLLIN)
            OnSignal(signalFd);
        if (fds[1].revents & POLLIN)
            m_board.OnBoardReadable(now);
        if (fds[2].revents & POLLIN)
            m_board.OnMouseReadable();
        // POLLHUP counts too, so a closed pipe reaches ReadInput and its end-of-input handling.
        if (fds[3].revents & (POLLIN | POLLHUP))
            ReadInput();
        // Runs after every wake, so replies that came due while events were handled, or whose due
        // time woke the poll, go out now.
        m_board.SendDueReplies(uhid::Clock::now());
    }

    // The mouse is unplugged first, then the board, and only then is the flash written; a failed
    // write is reported, but the exit status stays 0.
    m_board.UnplugMouse();
    m_board.UnplugBoard();
    if (!m_options.flashOut.empty()) {
        const std::string error = Dump(m_options.flashOut);
        Say(error.empty() ? "flash written to " + m_options.flashOut : "error: " + error);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    CLI::App app{"A Morvane FPGA board without hardware: the simulated board's firmware behind a real USB HID "
                 "device made through /dev/uhid (run as root), for Tarvik, its tests and a class without boards.",
                 "tarvik-uhid-board"};
    app.set_version_flag("-V,--version", std::string("tarvik-uhid-board ") + TARVIK_VERSION);
    app.footer(CommandHelp);
    app.add_option("--uniq", options.board.uniq, "the device's serial number string")->capture_default_str();
    app.add_flag("--gadget", options.board.gadget,
                 "appear as a USB HID gadget on a USB device controller (configfs; modules libcomposite and "
                 "usb_f_hid) instead of through /dev/uhid: on a machine with a USB device port, a board for the PC "
                 "at the other end of the cable");
    app.add_option("--udc", options.board.udc, "the USB device controller for --gadget (a name in /sys/class/udc; "
                                               "default: the only one there is)");
    app.add_flag("--mouse", options.mouse, "also plug in a mouse (another kind of HID device)");
    // Only the faults the virtual board can make are listed, so a failing write never appears in
    // the help.
    std::string faultHelp = "a fault of one exchange, AFTER exchanges from the start (default 0: the first); "
                            "also written KIND@N, at exchange N (from 1), as tarvik-cli --sim-fault writes it; "
                            "repeatable. KIND is one of:";
    for (const sim::LinkFaultName& fault : sim::LinkFaultNames)
        if (uhid::CanMake(fault.fault))
            faultHelp += "\n  " + std::string(fault.name) + ": " + std::string(fault.help);
    app.add_option("--fault", options.faults, faultHelp)->type_name("KIND[:AFTER]");
    // Starts at the default late delay from VirtualBoardOptions, so help shows it and the delay is
    // unchanged when --late-ms is absent.
    int lateMs = static_cast<int>(options.board.lateReply.count());
    app.add_option("--late-ms", lateMs, "how late a late reply comes")->capture_default_str()->check(CLI::NonNegativeNumber);
    int latencyMs = 0;
    app.add_option("--latency-ms", latencyMs, "how long every reply takes")->check(CLI::NonNegativeNumber);
    uint64_t replugAfter = 0;
    // The value is stored in options only when the option was given, since an unset replugAfter
    // means no replug; the check refuses zero.
    CLI::Option* replug = app.add_option("--replug-after", replugAfter,
                                         "unplug and plug in again right after the reply to this many exchanges "
                                         "(a reader that has not taken that reply yet loses it)")
                              ->check(CLI::PositiveNumber);
    app.add_option("--flash-out", options.flashOut, "write the flash (64 KiB) to this file at the end");

    // The firmware model's settings, in the order the table gives them.
    std::map<std::string, std::string> values;
    // Each setting gets a flag named after it: one with a valueName takes a value into values, the
    // others are bare flags, and the pairs keep the table's order for Run.
    std::vector<std::pair<std::string, CLI::Option*>> settingOptions;
    for (const uhid::BoardSetting& setting : uhid::BoardSettings()) {
        const std::string flag = std::string("--") + setting.name;
        CLI::Option* option = setting.valueName != nullptr
                                  ? app.add_option(flag, values[setting.name], setting.help)->type_name(setting.valueName)
                                  : app.add_flag(flag, setting.help);
        settingOptions.emplace_back(setting.name, option);
    }
    // CLI11_PARSE returns from main itself on a parse error and after --help or --version.
    CLI11_PARSE(app, argc, argv);

    // The delays are copied in after parsing because the options are bound to plain ints.
    options.board.lateReply = std::chrono::milliseconds(lateMs);
    options.board.latency = std::chrono::milliseconds(latencyMs);
    if (replug->count() > 0)
        options.board.replugAfter = replugAfter;
    // Only settings given on the command line are kept; a bare flag gets an empty value, because
    // values[name] creates one.
    for (const auto& [name, option] : settingOptions)
        if (option->count() > 0)
            options.settings.emplace_back(name, values[name]);
    return Program(options).Run();
}
