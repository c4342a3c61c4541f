// The font service: turns the user's font choice ("fontName") and text-size level
// ("optTextSizeLevel") into fonts, hands out the system font in regular and light weight,
// and caches every font it makes by final point size. Main thread, except download().
//
// Faces that are not fonts of the platform stand in for the faces on offer: Open Sans for
// the OpenSans faces, Noto Sans CJK SC for the Source Han Sans faces and AR PL UKai for the
// Kai face. registerInstalledFonts() adds them from their installed files when the font
// database lacks them. Faces that cannot be had resolve to the system font, whose fallback
// chain draws Chinese text.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"

namespace zendle {

class Fonter {
public:
    static constexpr gfx::CGFloat defaultFontSize = 18;

    // The states a font-matching request reports, in the platform's numbering.
    enum class MatchingState {
        didBegin = 0,
        didFinish = 1,
        willBeginQuerying = 2,
        stalled = 3,
        willBeginDownloading = 4,
        downloading = 5,
        didFinishDownloading = 6,
        didMatch = 7,
        didFailWithError = 8,
    };
    // Called for every state; answers whether the matching goes on.
    using MatchingProgress = std::function<bool(MatchingState)>;
    // Asks the platform to match (and so download) the face of that name at that size.
    using FontMatcher = std::function<void(const std::string& fontName, gfx::CGFloat size, const MatchingProgress& progress)>;

    static Fonter& shared();

    // Display names offered by the font picker, in order.
    const std::vector<std::string>& fontList() const { return fontList_; }
    // Display name -> font name.
    const std::map<std::string, std::string>& fonts() const { return fonts_; }

    // The font of a display name (the stored choice when none) at `size` (defaultFontSize
    // when none or 0), plus the text-size offset when asked.
    gfx::Font font(const std::optional<std::string>& name = std::nullopt, std::optional<gfx::CGFloat> size = std::nullopt,
                   bool applyOffset = true);
    gfx::Font system(gfx::CGFloat size, bool applyOffset = true);
    gfx::Font systemLight(gfx::CGFloat size, bool applyOffset = true);

    // Points added to sizes, fixed on first use for the life of the process.
    static gfx::CGFloat textSizeOffset();
    // The offset for a stored level with or without the pad idiom (a level of 2 reads as 3).
    static gfx::CGFloat textSizeOffsetFor(double level, bool padIdiom);

    // Asks the platform to download the face of a display name unless it is installed; when
    // the matching ends with the face present and chosen, posts "notifFontChanged".
    void download(const std::string& name);

    // The installed face standing for a font name at `size`; none when it cannot be had.
    static std::optional<gfx::Font> fontNamed(const std::string& fontName, gfx::CGFloat size);
    // Adds the stand-in faces from their installed files when the font database lacks their
    // families; answers the families added. Once per process.
    static std::vector<std::string> registerInstalledFonts();

    // The platform's matcher. The default has no source of downloadable fonts: it reports
    // didBegin, didFailWithError and didFinish.
    static void setFontMatcher(FontMatcher matcher);

    // Fonts made (not taken from a cache) since start or the last reset.
    std::size_t fontsMade() const { return fontsMade_; }
    // Empties the caches and forgets the offset (tests).
    void resetForTesting();

private:
    Fonter();
    gfx::Font cachedSystem(std::map<gfx::CGFloat, gfx::Font>& cache, gfx::CGFloat total, gfx::FontWeight weight);

    std::vector<std::string> fontList_;
    std::map<std::string, std::string> fonts_;
    std::map<gfx::CGFloat, std::map<std::string, gfx::Font>> cachedSizeToNameToFonts_;
    std::map<gfx::CGFloat, gfx::Font> cachedSizeToSystemLightFonts_;
    std::map<gfx::CGFloat, gfx::Font> cachedSizeToSystemFonts_;
    std::size_t fontsMade_ = 0;
};

}  // namespace zendle
