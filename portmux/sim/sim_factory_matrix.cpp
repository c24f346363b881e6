#include "portmux/sim/sim_factory_matrix.h"

#include <cstddef>

namespace tessel::sim {

namespace {

// Key entry types of the keyboard's 3-byte key encoding.
constexpr uint8_t kEntryKey = 2;
constexpr uint8_t kKeyOrdinary = 2;  // p1 of an ordinary key; p2 is its HID keyboard usage
constexpr uint8_t kKeyModifier = 1;  // p1 of a modifier; p2 is its bit in the modifier mask
constexpr uint8_t kEntryGKey = 6;
constexpr uint8_t kGKeyMarker = 0xA2;
constexpr uint8_t kEntryVendor = 7;  // the keyboard's own Fn entry; stands for no key code

struct Placement {
    uint8_t position;
    uint8_t type;
    uint8_t p1;
    uint8_t p2;
};

constexpr Placement Key(uint8_t position, uint8_t usage) { return {position, kEntryKey, kKeyOrdinary, usage}; }
constexpr Placement Modifier(uint8_t position, uint8_t mask) { return {position, kEntryKey, kKeyModifier, mask}; }
constexpr Placement GKey(uint8_t position, uint8_t n) { return {position, kEntryGKey, kGKeyMarker, n}; }

// Position (the key's LED index) and factory function of every key.
constexpr Placement kFactoryPlacements[] = {
    // Function row
    Key(0, 0x29),
    Key(1, 0x3A),
    Key(2, 0x3B),
    Key(3, 0x3C),
    Key(4, 0x3D),
    Key(5, 0x3E),
    Key(6, 0x3F),
    Key(7, 0x40),
    Key(8, 0x41),
    Key(9, 0x42),
    Key(10, 0x43),
    Key(11, 0x44),
    Key(12, 0x45),
    Key(14, 0x46),
    Key(15, 0x47),
    Key(16, 0x48),
    // Number row
    Key(20, 0x35),
    Key(21, 0x1E),
    Key(22, 0x1F),
    Key(23, 0x20),
    Key(24, 0x21),
    Key(25, 0x22),
    Key(26, 0x23),
    Key(27, 0x24),
    Key(28, 0x25),
    Key(29, 0x26),
    Key(30, 0x27),
    Key(31, 0x2D),
    Key(32, 0x2E),
    Key(33, 0x2A),
    Key(34, 0x49),
    Key(35, 0x4A),
    Key(36, 0x4B),
    Key(37, 0x53),
    Key(38, 0x54),
    Key(39, 0x55),
    // Top letter row
    Key(40, 0x2B),
    Key(41, 0x14),
    Key(42, 0x1A),
    Key(43, 0x08),
    Key(44, 0x15),
    Key(45, 0x17),
    Key(46, 0x1C),
    Key(47, 0x18),
    Key(48, 0x0C),
    Key(49, 0x12),
    Key(50, 0x13),
    Key(51, 0x2F),
    Key(52, 0x30),
    Key(53, 0x31),
    Key(54, 0x4C),
    Key(55, 0x4D),
    Key(56, 0x4E),
    Key(57, 0x5F),
    Key(58, 0x60),
    Key(59, 0x61),
    // Home row
    Key(60, 0x39),
    Key(61, 0x04),
    Key(62, 0x16),
    Key(63, 0x07),
    Key(64, 0x09),
    Key(65, 0x0A),
    Key(66, 0x0B),
    Key(67, 0x0D),
    Key(68, 0x0E),
    Key(69, 0x0F),
    Key(70, 0x33),
    Key(71, 0x34),
    Key(73, 0x28),
    GKey(74, 0),
    GKey(75, 2),
    GKey(76, 4),
    Key(77, 0x5C),
    Key(78, 0x5D),
    Key(79, 0x5E),
    // Bottom letter row
    Modifier(80, 0x02),
    Key(82, 0x1D),
    Key(83, 0x1B),
    Key(84, 0x06),
    Key(85, 0x19),
    Key(86, 0x05),
    Key(87, 0x11),
    Key(88, 0x10),
    Key(89, 0x36),
    Key(90, 0x37),
    Key(91, 0x38),
    Modifier(93, 0x20),
    GKey(94, 1),
    Key(95, 0x52),
    GKey(96, 3),
    Key(97, 0x59),
    Key(98, 0x5A),
    Key(99, 0x5B),
    // Space row
    Modifier(100, 0x01),
    Modifier(101, 0x08),
    Modifier(102, 0x04),
    Key(103, 0x2C),
    Modifier(104, 0x40),
    {105, kEntryVendor, 0, 0},
    Key(106, 0x65),
    Key(107, 0x56),
    Modifier(108, 0x10),
    Key(109, 0x58),
    Key(110, 0x57),
    Key(114, 0x50),
    Key(115, 0x51),
    Key(116, 0x4F),
    Key(118, 0x62),
    Key(119, 0x63),
    // Keys without an LED: right Win and G6..G9.
    Modifier(120, 0x80),
    GKey(121, 5),
    GKey(122, 6),
    GKey(123, 7),
    GKey(124, 8),
};

}  // namespace

std::array<uint8_t, kKeyBlockSize> FactoryDefaultMatrix() {
    std::array<uint8_t, kKeyBlockSize> matrix{};
    for (const Placement& p : kFactoryPlacements) {
        const std::size_t at = static_cast<std::size_t>(p.position) * 3;
        matrix[at] = p.type;
        matrix[at + 1] = p.p1;
        matrix[at + 2] = p.p2;
    }
    return matrix;
}

}  // namespace tessel::sim
