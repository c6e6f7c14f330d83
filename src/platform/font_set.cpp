/*
 * Picks one font file and opens it at every menu size. default_font_candidates() lists the paths
 * by preference, and open_first() takes the first whose text renders at each size, that has the
 * menu glyphs and that is monospaced. SDL_ttf must be initialised before open_first() is called.
 */
#include "platform/font_set.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>
#include <system_error>

#include "platform/base_path.h"

namespace {

struct FcDeleter {
    void operator()(FcConfig* p) const { FcConfigDestroy(p); }
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcDeleter>;
using FcPatternPtr = std::unique_ptr<FcPattern, FcDeleter>;

// The menus label keys with arrows and name strategies with degrees ("Turn 90° left").
bool has_menu_glyphs(TTF_Font* font) {
    // Asks only whether the font maps these characters; renders_menu_text() finds out whether they
    // load.
    for (Uint32 ch : {0x2193u, 0x2191u, 0x2190u, 0x2192u, 0xB0u})
        if (!TTF_GlyphIsProvided32(font, ch)) return false;
    return true;
}

// The menus line texts up in columns, so every character must be as wide as the next.
bool is_monospaced(TTF_Font* font) {
    // -1 means no width seen yet. A proportional font fails at the second letter, as its 'M' is
    // wider than its 'i'.
    int first = -1;
    for (Uint16 ch : {u'i', u'M', u'0', u'.', u'W'}) {
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics(font, ch, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
        if (first >= 0 && advance != first) return false;
        first = advance;
    }
    return true;
}

// Every character the game writes must load: a cut-off file can open and still lack the glyphs
// at its end.
bool renders_menu_text(TTF_Font* font) {
    // The five symbols and the 95 printable ASCII characters. A character the font does not map is
    // drawn as a placeholder without an error, so has_menu_glyphs() is still needed.
    std::string probe = "\u2193\u2191\u2190\u2192\u00b0";
    for (char c = ' '; c <= '~'; ++c) probe += c;
    SdlSurfacePtr surface(TTF_RenderUTF8_Blended(font, probe.c_str(), SDL_Color{255, 255, 255, 255}));
    return surface != nullptr;
}

}  // namespace

TTF_Font* FontSet::font(int index) const {
    // In an empty set, indexes 0 to 2 pass this test and still give nullptr.
    if (index < 0 || index >= int(fonts_.size())) return nullptr;
    return fonts_[index].get();
}

FontSet FontSet::open_first(const std::vector<std::filesystem::path>& candidates, Logger& log) {
    for (const auto& path : candidates) {
        // find_system_monospace_font() reports failure as an empty path, which is passed over
        // without a log line.
        if (path.empty()) continue;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            log.debug("No font at " + path.string());
            continue;
        }
        // A new set for each candidate, so sizes already opened from a rejected file are discarded
        // with it.
        FontSet set;
        bool ok = true;
        for (std::size_t i = 0; i < point_sizes.size() && ok; ++i) {
            set.fonts_[i].reset(TTF_OpenFont(path.c_str(), point_sizes[i]));
            ok = set.fonts_[i] != nullptr && renders_menu_text(set.fonts_[i].get());
        }
        if (!ok) {
            // A file that is there but broken or no font at all: say so, then try the next one.
            log.warning("Cannot use font " + path.string() + " (" + TTF_GetError() + "); trying the next one");
            continue;
        }
        // One size is enough here, since all three come from the same file.
        if (!has_menu_glyphs(set.fonts_[0].get()) || !is_monospaced(set.fonts_[0].get())) {
            log.debug("Font " + path.string() + " is not monospaced or lacks the arrows or the degree sign");
            continue;
        }
        set.file_ = path;
        return set;
    }
    log.warning("No usable monospace font found: texts are not shown");
    return {};
}

std::filesystem::path find_system_monospace_font() {
    FcConfigPtr config(FcInitLoadConfigAndFonts());
    if (!config) return {};
    FcPatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>("monospace")));
    if (!pattern) return {};
    // Both substitutions must come before the match: they resolve the "monospace" alias and fill
    // in the defaults that FcFontMatch relies on.
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // fontconfig gives the closest font it has, which need not be monospaced; open_first() tests
    // that.
    FcPatternPtr match(FcFontMatch(config.get(), pattern.get(), &result));
    if (!match || result != FcResultMatch) return {};
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return {};
    // The string belongs to the match, so it is copied into the path before the match is
    // destroyed.
    return std::filesystem::path(reinterpret_cast<const char*>(file));
}

std::vector<std::filesystem::path> default_font_candidates() {
    std::vector<std::filesystem::path> candidates{find_system_monospace_font()};
#ifdef VELMORA_SYSTEM_FONT
    candidates.emplace_back(VELMORA_SYSTEM_FONT);
#endif
    // A data folder with only `snd` is accepted too, so this file may be missing; open_first()
    // then moves on.
    if (auto data = find_data_dir(executable_dir())) candidates.push_back(*data / "fonts" / "DejaVuSansMono.ttf");
    return candidates;
}
