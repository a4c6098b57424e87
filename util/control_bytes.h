// The control bytes that keys, texts and files give a meaning to, by name,
// for every room.
#pragma once

inline constexpr unsigned char kNul = 0x00;
inline constexpr unsigned char kBackspace = 0x08;
inline constexpr unsigned char kLf = 0x0A;
inline constexpr unsigned char kCr = 0x0D;
inline constexpr unsigned char kCtrlW = 0x17;
inline constexpr unsigned char kCtrlX = 0x18;
inline constexpr unsigned char kCtrlZ = 0x1A;
inline constexpr unsigned char kEsc = 0x1B;
inline constexpr unsigned char kDel = 0x7F;
