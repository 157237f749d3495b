#pragma once

#include <memory>
#include <vector>

#include "board/Board.h"
#include "boards/AttachedBoards.h"
#include "hid/HidBackend.h"

// The boards one device layer of a test lists (a simulated board set up as the case needs, or
// several on a bus), as the source a main window takes its board from.
class BoardsOn final : public boards::BoardSource {
public:
    explicit BoardsOn(hid::HidBackend& backend) : m_backend(backend) {}

    std::vector<boards::AttachedBoard> Attach() override { return boards::ListBoards(m_backend); }
    std::unique_ptr<board::Board> OpenFirst(const board::Clock& clock) override
    {
        return std::make_unique<board::Board>(m_backend, clock);
    }

private:
    hid::HidBackend& m_backend;
};
