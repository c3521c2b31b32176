#pragma once

// Where the frame places the sidebar.
enum class SidebarPresentation {
    dock, // beside the content of a wide frame, with the mode control
    modal, // over the content of a narrow frame, with a close button
};
