#pragma once

// How a control that a card paints stands under the pointer and the keyboard.
struct ControlState
{
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
    bool active = true; // in the active window
};
