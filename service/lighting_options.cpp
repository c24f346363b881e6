/*
 * Turns a map of named, loosely typed values into typed lighting options. LightingOptionsOf looks
 * each key up in the table of readers, and the reader found checks the value's type and stores it;
 * the first failure ends the whole conversion, so no partly filled result gets out. Only kind and
 * form are checked here: a brightness of 9 passes as an integer.
 */
#include "service/lighting_options.h"

#include <QMetaType>
#include <functional>
#include <map>

#include "lighting/lighting_words.h"

namespace tessel {

namespace {

// Checks the stored type and not whether a conversion would work: QVariant would also turn the
// text "5", a boolean or a double into a number, and those are to be refused.
bool IsInteger(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar: return true;
        default: return false;
    }
}

// An integer option within int's range.
bool ReadInteger(const QVariant& value, std::optional<int>& out) {
    if (!IsInteger(value)) return false;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // Tested while still 64 bits wide, since the cast below would change a larger number. An
    // unsigned 3000000000 exceeds 2147483647 and is refused.
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(number);
    return true;
}

bool ReadEffect(const QVariant& value, LightingOptions& options) {
    if (value.typeId() == QMetaType::QString) {
        options.effect = value.toString().toStdString();
        // Empty text is refused, as an empty effect could not be told from one that was not given.
        return !options.effect.empty();
    }
    std::optional<int> number;
    if (!ReadInteger(value, number)) return false;
    // A number is kept as decimal text, 3 as "3", so both forms travel in the one string field.
    options.effect = std::to_string(*number);
    return true;
}

bool ReadDirection(const QVariant& value, LightingOptions& options) {
    if (value.typeId() != QMetaType::QString) return false;
    options.request.direction = DirectionNamed(value.toString().toStdString());
    // Text that names no direction leaves the optional empty, which makes the option count as bad.
    return options.request.direction.has_value();
}

bool ReadColour(const QVariant& value, LightingOptions& options) {
    if (value.typeId() != QMetaType::QString) return false;
    options.request.colour = ColourOfText(value.toString().toStdString());
    return options.request.colour.has_value();
}

using Reader = std::function<bool(const QVariant&, LightingOptions&)>;

const std::map<QString, Reader>& Readers() {
    // Built on the first call and shared afterwards. A key is accepted only if it has an entry
    // here.
    static const std::map<QString, Reader> readers = {
        {QStringLiteral("profile"), [](const QVariant& v, LightingOptions& o) { return ReadInteger(v, o.profile); }},
        {QStringLiteral("effect"), ReadEffect},
        {QStringLiteral("brightness"),
         [](const QVariant& v, LightingOptions& o) { return ReadInteger(v, o.request.brightness); }},
        {QStringLiteral("speed"), [](const QVariant& v, LightingOptions& o) { return ReadInteger(v, o.request.speed); }},
        {QStringLiteral("direction"), ReadDirection},
        {QStringLiteral("colour"), ReadColour},
        {QStringLiteral("preset"),
         [](const QVariant& v, LightingOptions& o) { return ReadInteger(v, o.request.preset); }},
        {QStringLiteral("mode"), [](const QVariant& v, LightingOptions& o) { return ReadInteger(v, o.request.mode); }},
    };
    return readers;
}

}  // namespace

std::optional<LightingOptions> LightingOptionsOf(const QVariantMap& options, std::string* badKey) {
    LightingOptions out;
    for (auto it = options.begin(); it != options.end(); ++it) {
        const auto reader = Readers().find(it.key());
        // QVariantMap iterates in key order, so when both colour and speed are bad, badKey names
        // colour. An empty map passes and gives default options.
        if (reader == Readers().end() || !reader->second(it.value(), out)) {
            if (badKey != nullptr) *badKey = it.key().toStdString();
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace tessel
