/*
 * Runs the Tarvik tool program on one simulated Morvane board instead of a USB one, with the
 * simulated board's own window beside the main window. An info option is answered before any Qt
 * object exists. The same watcher goes to both the board window and the tool app, and the board
 * window is placed only once the app reports its main window shown.
 */
#include <QApplication>
#include <iostream>

#include "app/InfoOptions.h"
#include "app/ToolApp.h"
#include "boards/SimulatedBoards.h"
#include "sim/SimBackend.h"
#include "simwindow/SimBoardWindow.h"
#include "simwindow/SimWatcher.h"

namespace {

const ProgramDescription TarvikSim{
    "tarvik-sim",
    "Tarvik on the simulated Morvane FPGA board, for trying the program and teaching without a board.",
    "The same program as tarvik, on a simulated board instead of the USB one. The simulated "
    "board's own window plugs and unplugs it (into the same port or another), switches its JTAG "
    "chain, sets the levels of undriven pins, and upsets it with the faults the program must "
    "survive: a lost reply, a failed write, a refused capture, a page that fails to program, a "
    "blank serial number.\n\n"
    "With Real USB timing on (the default) each report takes a 1 ms USB frame each way and a lost "
    "reply is reported after the real 6000 ms wait, as with the board; switched off, the simulated "
    "board answers at once.",
};

}  // namespace

// Tarvik on the simulated Morvane board, with the simulated board's own window beside it.
int main(int argc, char** argv)
{
    // A returned value means the option was answered on std::cout; that value is the exit status.
    if (const auto answered = AnswerInfoOption(argc, argv, TarvikSim, std::cout))
        return *answered;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik"));
    // One simulated board, as tarvik-cli --sim makes it; nobody reads the reports it receives
    // here, so none are kept.
    boards::SimulatedBoards simulated(boards::SimSetup{});
    sim::SimBackend& backend = simulated.Backend(0);
    // Each report then takes a USB frame and a lost reply waits the full read limit, as the
    // description promises.
    backend.SetRealTiming(true);
    sim::SimWatcher watcher;
    sim::SimBoardWindow boardWindow(backend, watcher);
    CToolApp app(simulated, &watcher);
    // The board window cannot be placed beside a window that does not exist yet, so it waits for
    // this handler.
    app.SetMainWindowShownHandler([&boardWindow](QWidget& mainWindow) { boardWindow.ShowBeside(mainWindow); });
    app.InitInstance();
    return 0;
}
