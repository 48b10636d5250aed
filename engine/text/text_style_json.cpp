// The text style as the JSON object of the text dialog's presets. Reading
// checks every key and type before it changes anything, since preset files
// can be edited by hand.
#include "engine/support/utf8.h"
#include "engine/text/text_engine.h"
#include "engine/text/text_style.h"

#include <picojson.h>

#include <cmath>
#include <cstdint>
#include <exception>

namespace vorn {

namespace {

// picojson bounds the nesting of arrays at this depth but not that of
// objects, and its parse and its values' destruction recurse once per
// level: text nested deeper is refused before it parses.
constexpr int kMaxStyleJsonDepth = 100;

// Whether the brackets of text, outside its strings, nest deeper than
// limit. picojson reads strings the same way (a quote starts and ends one,
// a backslash takes the next byte with it) and stops at the first bracket
// out of place, so it never nests deeper than this count.
bool StyleJsonNestsDeeperThan(const std::string& text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit)
                return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

picojson::value Number(double v)
{
    return picojson::value(v);
}

picojson::value Flag(std::uint8_t v)
{
    return picojson::value(v != 0);
}

picojson::value Text(const std::wstring& s)
{
    return picojson::value(WideToUtf8(s));
}

const picojson::value* Member(const picojson::object& o, const char* key)
{
    const auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
}

bool HasAll(const picojson::object& o, std::initializer_list<const char*> keys, bool (picojson::value::*test)() const)
{
    for (const char* key : keys) {
        const picojson::value* v = Member(o, key);
        if (!v || !(v->*test)())
            return false;
    }
    return true;
}

// Numbers truncated toward zero; values beyond the target's range saturate
// rather than overflow.
std::int64_t Truncate64(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

int TruncateInt(double v)
{
    const std::int64_t t = Truncate64(v);
    return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : static_cast<int>(t);
}

std::uint32_t Low32(double v)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(Truncate64(v)));
}

double Get(const picojson::object& o, const char* key)
{
    return o.at(key).get<double>();
}

bool GetFlag(const picojson::object& o, const char* key)
{
    return o.at(key).get<bool>();
}

} // namespace

bool TTextStyle::ToJson(std::string& out) const
{
    if (!family)
        return false;
    for (double v : {cs, cm, lm, rotRad})
        if (!std::isfinite(v))
            return false;
    picojson::object fam;
    fam["displayName"] = Text(family->displayName);
    fam["name"] = Text(family->name);
    fam["charset"] = Number(static_cast<std::uint32_t>(family->charset));
    fam["forceColumn"] = Flag(family->forceColumn);
    picojson::object o;
    o["fontFamily"] = picojson::value(fam);
    o["fontName"] = Text(font);
    o["bold"] = Flag(bold);
    o["italic"] = Flag(italic);
    o["strikeOut"] = Flag(strike);
    o["underLine"] = Flag(under);
    o["vertical"] = Flag(column);
    o["sizeUnit"] = Number(static_cast<std::uint32_t>(unit));
    o["charSize"] = Number(cs);
    o["charMargin"] = Number(cm);
    o["lineMargin"] = Number(lm);
    o["dpi"] = Number(dpi);
    o["align"] = Number(static_cast<std::uint32_t>(align));
    o["aa"] = Flag(antialias);
    o["color"] = Number(color);
    o["edgeColor"] = Number(edgeColor);
    o["edgePixel"] = Number(edgePixel);
    o["rot"] = Number(rotRad);
    o["edgeRound"] = Flag(edgeRound);
    out = picojson::value(o).serialize();
    return true;
}

bool TTextStyle::FromJson(const std::string& text)
{
    if (StyleJsonNestsDeeperThan(text, kMaxStyleJsonDepth))
        return false;
    picojson::value root;
    std::string error;
    try {
        error = picojson::parse(root, text);
    } catch (const std::exception&) {
        // The parser throws for a number beyond the double range (1e999).
        return false;
    }
    if (!error.empty() || !root.is<picojson::object>())
        return false;
    const picojson::object& o = root.get<picojson::object>();
    const picojson::value* fam = Member(o, "fontFamily");
    if (!fam || !fam->is<picojson::object>())
        return false;
    const picojson::object& f = fam->get<picojson::object>();
    if (!HasAll(f, {"displayName", "name"}, &picojson::value::is<std::string>) ||
        !HasAll(f, {"charset"}, &picojson::value::is<double>) ||
        !HasAll(f, {"forceColumn"}, &picojson::value::is<bool>))
        return false;
    if (!HasAll(o, {"fontName"}, &picojson::value::is<std::string>) ||
        !HasAll(o, {"bold", "italic", "strikeOut", "underLine", "vertical", "aa", "edgeRound"},
                &picojson::value::is<bool>) ||
        !HasAll(o,
                {"sizeUnit", "charSize", "charMargin", "lineMargin", "dpi", "align", "color", "edgeColor",
                 "edgePixel", "rot"},
                &picojson::value::is<double>))
        return false;

    ownedFamily = std::make_shared<CFontFamilyBase>(
        Utf8ToWide(f.at("name").get<std::string>()), Utf8ToWide(f.at("displayName").get<std::string>()),
        static_cast<int>(Low32(Get(f, "charset"))), GetFlag(f, "forceColumn"));
    family = ownedFamily.get();
    font = Utf8ToWide(o.at("fontName").get<std::string>());
    bold = GetFlag(o, "bold");
    italic = GetFlag(o, "italic");
    strike = GetFlag(o, "strikeOut");
    under = GetFlag(o, "underLine");
    column = GetFlag(o, "vertical");
    unit = TruncateInt(Get(o, "sizeUnit"));
    cs = Get(o, "charSize");
    cm = Get(o, "charMargin");
    lm = Get(o, "lineMargin");
    dpi = TruncateInt(Get(o, "dpi"));
    align = TruncateInt(Get(o, "align"));
    antialias = GetFlag(o, "aa");
    color = Low32(Get(o, "color"));
    edgeColor = Low32(Get(o, "edgeColor"));
    edgePixel = TruncateInt(Get(o, "edgePixel"));
    rotRad = Get(o, "rot");
    edgeRound = GetFlag(o, "edgeRound");
    return true;
}

} // namespace vorn
