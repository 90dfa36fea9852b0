// KeyCode: the engine's key codes (keyboard, mouse and joystick buttons) with frozen names and numbers.
#pragma once

#include <cstdint>

#include "engine/base/EnumTable.h"

// clang-format off
// The twenty buttons of joystick j (1-8), numbered from base.
#define ENGINE_JOYSTICK_KEY_CODES(ENTRY, j, base) \
    ENTRY(Joystick##j##Button0, base + 0) ENTRY(Joystick##j##Button1, base + 1) \
    ENTRY(Joystick##j##Button2, base + 2) ENTRY(Joystick##j##Button3, base + 3) \
    ENTRY(Joystick##j##Button4, base + 4) ENTRY(Joystick##j##Button5, base + 5) \
    ENTRY(Joystick##j##Button6, base + 6) ENTRY(Joystick##j##Button7, base + 7) \
    ENTRY(Joystick##j##Button8, base + 8) ENTRY(Joystick##j##Button9, base + 9) \
    ENTRY(Joystick##j##Button10, base + 10) ENTRY(Joystick##j##Button11, base + 11) \
    ENTRY(Joystick##j##Button12, base + 12) ENTRY(Joystick##j##Button13, base + 13) \
    ENTRY(Joystick##j##Button14, base + 14) ENTRY(Joystick##j##Button15, base + 15) \
    ENTRY(Joystick##j##Button16, base + 16) ENTRY(Joystick##j##Button17, base + 17) \
    ENTRY(Joystick##j##Button18, base + 18) ENTRY(Joystick##j##Button19, base + 19)

// Every key code as ENTRY(name, number). Keyboard keys use the classic key-symbol numbering (printable keys
// are their ASCII codes); bindings files store these names, so they never change.
#define ENGINE_KEY_CODES(ENTRY) \
    ENTRY(None, 0) ENTRY(Backspace, 8) ENTRY(Tab, 9) ENTRY(Clear, 12) ENTRY(Return, 13) ENTRY(Pause, 19) \
    ENTRY(Escape, 27) ENTRY(Space, 32) ENTRY(Exclaim, 33) ENTRY(DoubleQuote, 34) ENTRY(Hash, 35) \
    ENTRY(Dollar, 36) ENTRY(Ampersand, 38) ENTRY(Quote, 39) ENTRY(LeftParen, 40) ENTRY(RightParen, 41) \
    ENTRY(Asterisk, 42) ENTRY(Plus, 43) ENTRY(Comma, 44) ENTRY(Minus, 45) ENTRY(Period, 46) \
    ENTRY(Slash, 47) ENTRY(Alpha0, 48) ENTRY(Alpha1, 49) ENTRY(Alpha2, 50) ENTRY(Alpha3, 51) \
    ENTRY(Alpha4, 52) ENTRY(Alpha5, 53) ENTRY(Alpha6, 54) ENTRY(Alpha7, 55) ENTRY(Alpha8, 56) \
    ENTRY(Alpha9, 57) ENTRY(Colon, 58) ENTRY(Semicolon, 59) ENTRY(Less, 60) ENTRY(Equals, 61) \
    ENTRY(Greater, 62) ENTRY(Question, 63) ENTRY(At, 64) ENTRY(LeftBracket, 91) ENTRY(Backslash, 92) \
    ENTRY(RightBracket, 93) ENTRY(Caret, 94) ENTRY(Underscore, 95) ENTRY(BackQuote, 96) ENTRY(A, 97) \
    ENTRY(B, 98) ENTRY(C, 99) ENTRY(D, 100) ENTRY(E, 101) ENTRY(F, 102) ENTRY(G, 103) ENTRY(H, 104) \
    ENTRY(I, 105) ENTRY(J, 106) ENTRY(K, 107) ENTRY(L, 108) ENTRY(M, 109) ENTRY(N, 110) ENTRY(O, 111) \
    ENTRY(P, 112) ENTRY(Q, 113) ENTRY(R, 114) ENTRY(S, 115) ENTRY(T, 116) ENTRY(U, 117) ENTRY(V, 118) \
    ENTRY(W, 119) ENTRY(X, 120) ENTRY(Y, 121) ENTRY(Z, 122) ENTRY(Delete, 127) ENTRY(Keypad0, 256) \
    ENTRY(Keypad1, 257) ENTRY(Keypad2, 258) ENTRY(Keypad3, 259) ENTRY(Keypad4, 260) ENTRY(Keypad5, 261) \
    ENTRY(Keypad6, 262) ENTRY(Keypad7, 263) ENTRY(Keypad8, 264) ENTRY(Keypad9, 265) \
    ENTRY(KeypadPeriod, 266) ENTRY(KeypadDivide, 267) ENTRY(KeypadMultiply, 268) ENTRY(KeypadMinus, 269) \
    ENTRY(KeypadPlus, 270) ENTRY(KeypadEnter, 271) ENTRY(KeypadEquals, 272) ENTRY(UpArrow, 273) \
    ENTRY(DownArrow, 274) ENTRY(RightArrow, 275) ENTRY(LeftArrow, 276) ENTRY(Insert, 277) ENTRY(Home, 278) \
    ENTRY(End, 279) ENTRY(PageUp, 280) ENTRY(PageDown, 281) ENTRY(F1, 282) ENTRY(F2, 283) ENTRY(F3, 284) \
    ENTRY(F4, 285) ENTRY(F5, 286) ENTRY(F6, 287) ENTRY(F7, 288) ENTRY(F8, 289) ENTRY(F9, 290) \
    ENTRY(F10, 291) ENTRY(F11, 292) ENTRY(F12, 293) ENTRY(F13, 294) ENTRY(F14, 295) ENTRY(F15, 296) \
    ENTRY(Numlock, 300) ENTRY(CapsLock, 301) ENTRY(ScrollLock, 302) ENTRY(RightShift, 303) \
    ENTRY(LeftShift, 304) ENTRY(RightControl, 305) ENTRY(LeftControl, 306) ENTRY(RightAlt, 307) \
    ENTRY(LeftAlt, 308) ENTRY(RightCommand, 309) ENTRY(LeftCommand, 310) ENTRY(LeftWindows, 311) \
    ENTRY(RightWindows, 312) ENTRY(AltGr, 313) ENTRY(Help, 315) ENTRY(Print, 316) ENTRY(SysReq, 317) \
    ENTRY(Break, 318) ENTRY(Menu, 319) ENTRY(Mouse0, 323) ENTRY(Mouse1, 324) ENTRY(Mouse2, 325) \
    ENTRY(Mouse3, 326) ENTRY(Mouse4, 327) ENTRY(Mouse5, 328) ENTRY(Mouse6, 329) ENTRY(JoystickButton0, 330) \
    ENTRY(JoystickButton1, 331) ENTRY(JoystickButton2, 332) ENTRY(JoystickButton3, 333) \
    ENTRY(JoystickButton4, 334) ENTRY(JoystickButton5, 335) ENTRY(JoystickButton6, 336) \
    ENTRY(JoystickButton7, 337) ENTRY(JoystickButton8, 338) ENTRY(JoystickButton9, 339) \
    ENTRY(JoystickButton10, 340) ENTRY(JoystickButton11, 341) ENTRY(JoystickButton12, 342) \
    ENTRY(JoystickButton13, 343) ENTRY(JoystickButton14, 344) ENTRY(JoystickButton15, 345) \
    ENTRY(JoystickButton16, 346) ENTRY(JoystickButton17, 347) ENTRY(JoystickButton18, 348) \
    ENTRY(JoystickButton19, 349) \
    ENGINE_JOYSTICK_KEY_CODES(ENTRY, 1, 350) \
    ENGINE_JOYSTICK_KEY_CODES(ENTRY, 2, 370) \
    ENGINE_JOYSTICK_KEY_CODES(ENTRY, 3, 390) \
    ENGINE_JOYSTICK_KEY_CODES(ENTRY, 4, 410) \
    ENGINE_JOYSTICK_KEY_CODES(ENTRY, 5, 430) \
    ENGINE_JOYSTICK_KEY_CODES(ENTRY, 6, 450) \
    ENGINE_JOYSTICK_KEY_CODES(ENTRY, 7, 470) \
    ENGINE_JOYSTICK_KEY_CODES(ENTRY, 8, 490)
// clang-format on

namespace engine {

#define ENGINE_KEY_CODE_ENUMERATOR(name, value) name = value,
enum class KeyCode : int32_t { ENGINE_KEY_CODES(ENGINE_KEY_CODE_ENUMERATOR) };
#undef ENGINE_KEY_CODE_ENUMERATOR

/// The name table behind `EnumName(KeyCode)` and `EnumTryParseName`; an undefined code prints as its number.
const EnumTable& EnumTableOf(KeyCode*);

/// Key codes span 0 up to this (exclusive).
inline constexpr int32_t kKeyCodeCount = 510;
/// The first mouse button (`Mouse0`); seven follow in order.
inline constexpr int32_t kFirstMouseKey = 323;
inline constexpr int32_t kMouseButtonCount = 7;
/// `JoystickButton0` (any joystick); twenty follow, then twenty per joystick 1-8.
inline constexpr int32_t kFirstJoystickKey = 330;
inline constexpr int32_t kJoystickButtonCount = 20;
/// Joysticks 1 to this have key codes of their own.
inline constexpr int32_t kJoystickKeyCount = 8;

/// True when `code` is one of the declared members.
bool IsDefinedKeyCode(int32_t code) noexcept;
/// The key code of mouse button `button` (0-6); `None` outside that range.
KeyCode MouseKeyCode(int32_t button) noexcept;
/// The key code of `button` (0-19) on joystick `joystick` (1-8; 0 means any joystick); `None` outside those
/// ranges.
KeyCode JoystickKeyCode(int32_t joystick, int32_t button) noexcept;
/// For a joystick key code (330-509): its joystick (0 for any, else 1-8) and button (0-19). False for
/// other codes.
bool TryGetJoystickButton(KeyCode code, int32_t& joystick, int32_t& button) noexcept;

}  // namespace engine
