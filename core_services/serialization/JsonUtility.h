#pragma once
// Text helpers of the framework JSON: escaping, the scalar forms, the number
// grammar, the indented form and the field selection rules. Pure, thread-safe.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace Pelmark::Serialization::Json {

class JsonUtility {
public:
    /// Quote and backslash get a backslash; U+0008, U+000C, U+000A, U+000D, U+0009 become
    /// \b \f \n \r \t; the other control and invisible characters of the escaping table
    /// become \u and four lower-case hex digits; everything else (solidus too) is unchanged.
    static std::string Escape(std::string_view text);
    static void AppendEscaped(std::string& out, std::string_view text);
    /// The text between two double quotes, unchanged inside.
    static std::string Enquote(std::string_view text);

    /// Exactly the JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    static bool IsValidJsonNumber(std::string_view text);

    /// The general numeric form with at most `digits` significant digits (7 for 32-bit,
    /// 15 for 64-bit floats): trailing zeros dropped, exponent notation ("1.5E+20",
    /// "1E-07") when the decimal exponent is below -5 or not below `digits`.
    static std::string FormatGeneral(double value, int digits);
    static std::string FormatFloat(float value) { return FormatGeneral(value, 7); }
    static std::string FormatDouble(double value) { return FormatGeneral(value, 15); }

    /// Tabs and line breaks around the structure of compact JSON text.
    static std::string PrettyPrintJson(std::string_view compact);

    /// A record type's fields that JSON writes and reads: own fields first, then each
    /// base's, in declaration order, following the marker rules in JsonTypes.h.
    static std::vector<const Engine::FieldInfo*> GetSerializableFields(const Engine::TypeInfo& type);
    static bool IsSerializable(const Engine::FieldInfo& field);

    /// The engine's math values (Vector2/3/4, Quaternion, Color, Rect) are plain records
    /// of public float fields: x, y[, z[, w]]; r, g, b, a; x, y, width, height. Their
    /// keys in declaration order with the field's address in a value of the kind.
    struct MathField {
        const char* name;
        float* (*at)(void* value);
    };
    /// Empty for any other kind.
    static std::span<const MathField> MathFields(Engine::ValueKind kind);
};

}  // namespace Pelmark::Serialization::Json
