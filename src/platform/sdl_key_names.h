#pragma once

#include <string>

#include "ux/input.h"

// SDL's names of keys ("Home", "Keypad 5", "A"), which need no started SDL.
class SdlKeyNames : public KeyNames {
public:
    std::string name(Key key) const override;
};
