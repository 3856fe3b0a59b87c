#pragma once
// The commands a floating placement (tools/floating_placement.h) takes while
// it runs: the arrows move, Ctrl+arrows turn, Enter places; every other
// command is FloatKey::None (swallowed).

#include "app/command_ids.h"
#include "tools/floating_placement.h"

namespace tarnel {

inline FloatKey floatKeyOf(int commandId) {
    switch (commandId) {
    case kCmdNudgeLeft: return FloatKey::Left;
    case kCmdNudgeRight: return FloatKey::Right;
    case kCmdNudgeUp: return FloatKey::Up;
    case kCmdNudgeDown: return FloatKey::Down;
    case kCmdFloatRotateLeft: return FloatKey::RotateLeft;
    case kCmdFloatRotateRight: return FloatKey::RotateRight;
    case kCmdFloatMirror: return FloatKey::Mirror;
    case kCmdFloatFlip: return FloatKey::Flip;
    case kCmdPlaceFloating: return FloatKey::Place;
    default: return FloatKey::None;
    }
}

}  // namespace tarnel
