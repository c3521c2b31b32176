#pragma once

// How the sidebar draws its destinations.
enum class SidebarMode {
    pages, // labels, section captions and the branding strip
    icons, // icons only
};
