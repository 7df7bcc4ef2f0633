#pragma once
// The class ID of the plug-in in the VST3 bundle's factory, as a host asks for it.
namespace vst3test {

inline constexpr char kClassId[16] = {'\x0D', '\xE7', '\xAE', '\xF2', '\xDE', '\x00', '\x4E', '\x4F',
                                      'K',    'L',    'D',    'R',    'K',    'd',    '5',    '4'};

}  // namespace vst3test
