/*
 * Turns font values into Qt fonts and answers their metrics and name lookups from Qt's font
 * database. Font values are plain data: the with* copies change one member, and fontName derives a
 * face name from the family, the nearest named weight and the traits. Every database entry point
 * first calls prepareFonts, so that the GUI application exists and the bundled fonts are
 * registered. A mutex-guarded NameTable caches face names and family names. Registering a font
 * file marks that table stale, and the next lookup rebuilds it. Weights move between the platform
 * scale and Qt's CSS-like scale by linear interpolation over kWeightScale.
 */
#include "platform/graphics/Font.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/FontQt.h"
#include "platform/graphics/Gui.h"

namespace gfx {

namespace {

struct NamedWeight {
    FontWeight weight;
    const char* name;
};

constexpr NamedWeight kNamedWeights[] = {
    {FontWeight::ultraLight, "UltraLight"}, {FontWeight::thin, "Thin"},   {FontWeight::light, "Light"},
    {FontWeight::regular, "Regular"},       {FontWeight::medium, "Medium"}, {FontWeight::semibold, "Semibold"},
    {FontWeight::bold, "Bold"},             {FontWeight::heavy, "Heavy"}, {FontWeight::black, "Black"},
};

const NamedWeight& nearestNamedWeight(FontWeight w) {
    const NamedWeight* best = &kNamedWeights[0];
    for (const auto& nw : kNamedWeights) {
        if (std::abs(nw.weight.rawValue - w.rawValue) < std::abs(best->weight.rawValue - w.rawValue)) best = &nw;
    }
    return *best;
}

}  // namespace

Font::Font(std::string family, CGFloat pointSize, FontWeight weight, FontTraits traits)
    : family_(std::move(family)), pointSize_(pointSize), weight_(weight), traits_(traits) {}

Font Font::systemFont(CGFloat size, FontWeight weight) { return Font(kSystemFamily, size, weight); }

Font Font::boldSystemFont(CGFloat size) { return Font(kSystemFamily, size, FontWeight::bold, {.bold = true}); }

Font Font::italicSystemFont(CGFloat size) {
    return Font(kSystemFamily, size, FontWeight::regular, {.italic = true});
}

std::string Font::fontName() const {
    std::string base;
    for (char ch : family_) {
        if (ch != ' ') base += ch;
    }
    const NamedWeight& nw = nearestNamedWeight(weight_);
    std::string style = nw.name;
    // The bold trait only lifts lighter weights to "Bold": a black weight with the bold trait
    // stays "Black". For example, "Helvetica Neue" at semibold with bold and italic traits gives
    // "HelveticaNeue-BoldItalic".
    if (traits_.bold && nw.weight < FontWeight::bold) style = "Bold";
    if (style == "Regular") style.clear();
    if (traits_.italic) style += "Italic";
    return style.empty() ? base : base + "-" + style;
}

Font Font::withSize(CGFloat size) const {
    Font f = *this;
    f.pointSize_ = size;
    return f;
}

Font Font::withWeight(FontWeight weight) const {
    Font f = *this;
    f.weight_ = weight;
    return f;
}

Font Font::withTraits(FontTraits traits) const {
    Font f = *this;
    f.traits_ = traits;
    return f;
}

}  // namespace gfx

// ---- The font database ----
namespace gfx {

namespace {

// Platform weights and the CSS weights they stand for; values between interpolate.
constexpr std::array<std::pair<CGFloat, int>, 9> kWeightScale = {{
    {-0.8, 100}, {-0.6, 200}, {-0.4, 300}, {0.0, 400}, {0.23, 500}, {0.3, 600}, {0.4, 700}, {0.56, 800}, {0.62, 900},
}};

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::string withoutBlanks(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch != ' ') out += ch;
    }
    return out;
}

bool isRegularStyle(const QString& style) {
    return style.compare("Regular", Qt::CaseInsensitive) == 0 || style.compare("Book", Qt::CaseInsensitive) == 0 ||
           style.compare("Normal", Qt::CaseInsensitive) == 0 || style.compare("Roman", Qt::CaseInsensitive) == 0;
}

struct Face {
    std::string family;
    FontWeight weight;
    FontTraits traits;
};

// Face and family names of the installed fonts, rebuilt after a registration.
struct NameTable {
    std::mutex mutex;
    bool built = false;
    std::map<std::string, Face> faces;   // face name -> face
    std::map<std::string, std::vector<std::string>> familyFaces;

    // Face names join the family and the style with their blanks removed, and the style is dropped
    // for regular-like styles: "DejaVu Sans" with "Bold Oblique" gives "DejaVuSans-BoldOblique".
    // emplace keeps the first face stored under a name. Callers must hold the mutex.
    void build() {
        faces.clear();
        familyFaces.clear();
        for (const QString& family : QFontDatabase::families()) {
            const std::string fam = family.toStdString();
            std::vector<std::string>& names = familyFaces[fam];
            for (const QString& style : QFontDatabase::styles(family)) {
                Face face{fam, fromQtWeight(QFontDatabase::weight(family, style)),
                          {.bold = QFontDatabase::bold(family, style), .italic = QFontDatabase::italic(family, style)}};
                const std::string name =
                    isRegularStyle(style) ? withoutBlanks(fam) : withoutBlanks(fam) + "-" + withoutBlanks(style.toStdString());
                faces.emplace(name, face);
                names.push_back(name);
            }
        }
        built = true;
    }
};

NameTable& nameTable() {
    static NameTable table;
    return table;
}

// Only clears the flag; the next named or fontNames call rebuilds the table under the lock.
void invalidateNames() {
    std::lock_guard<std::mutex> lock(nameTable().mutex);
    nameTable().built = false;
}

// Makes sure of the application object and the bundled fonts before any lookup.
void prepareFonts() {
    ensureGui();
    Font::registerBundledFonts();
}

// An empty name answers false without querying the database.
bool familyInstalled(const std::string& family) {
    return !family.empty() && QFontDatabase::hasFamily(qs(family));
}

}  // namespace

QPaintDevice* pointDevice() {
    static QImage* device = [] {
        auto* img = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 dots per inch, as dots per metre; Qt rounds the inch figure back to 72.
        img->setDotsPerMeterX(2835);
        img->setDotsPerMeterY(2835);
        return img;
    }();
    return device;
}

int toQtWeight(FontWeight weight) {
    const CGFloat w = weight.rawValue;
    // Weights outside the scale clamp to 100 or 900. Otherwise the code interpolates inside the
    // first segment whose upper end reaches w: 0.1 lies between 0.0 (400) and 0.23 (500), giving
    // 400 + 100 × 0.1 / 0.23 ≈ 443.5, which rounds to 443. A NaN weight fails every comparison and
    // ends at 400.
    if (w <= kWeightScale.front().first) return kWeightScale.front().second;
    if (w >= kWeightScale.back().first) return kWeightScale.back().second;
    for (std::size_t i = 1; i < kWeightScale.size(); ++i) {
        const auto [w1, q1] = kWeightScale[i];
        if (w <= w1) {
            const auto [w0, q0] = kWeightScale[i - 1];
            return static_cast<int>(std::lround(q0 + (q1 - q0) * (w - w0) / (w1 - w0)));
        }
    }
    return 400;
}

// The inverse interpolation of toQtWeight. For example, 450 lies between 400 (0.0) and 500 (0.23),
// giving 0.23 × 50 / 100 = 0.115. Values outside 100...900 clamp to -0.8 or 0.62.
FontWeight fromQtWeight(int q) {
    if (q <= kWeightScale.front().second) return {kWeightScale.front().first};
    if (q >= kWeightScale.back().second) return {kWeightScale.back().first};
    for (std::size_t i = 1; i < kWeightScale.size(); ++i) {
        const auto [w1, q1] = kWeightScale[i];
        if (q <= q1) {
            const auto [w0, q0] = kWeightScale[i - 1];
            return {w0 + (w1 - w0) * (q - q0) / static_cast<CGFloat>(q1 - q0)};
        }
    }
    return FontWeight::regular;
}

QFont toQFont(const Font& font) {
    prepareFonts();
    QStringList families;
    // The resolved family comes first and the fallbacks follow in order. A fallback already in the
    // list, such as DejaVu Sans when it is the resolved family, is not added a second time.
    families << qs(font.resolvedFamilyName());
    for (const std::string& f : Font::fallbackFamilies()) {
        if (!families.contains(qs(f))) families << qs(f);
    }
    QFont qf;
    qf.setFamilies(families);
    // A size of zero or less is drawn at 12 points.
    qf.setPointSizeF(font.pointSize() > 0 ? font.pointSize() : 12);
    int weight = toQtWeight(font.weight());
    // The bold trait raises the weight to at least QFont::Bold (700); heavier weights are kept.
    if (font.traits().bold && weight < QFont::Bold) weight = QFont::Bold;
    qf.setWeight(static_cast<QFont::Weight>(weight));
    qf.setItalic(font.traits().italic);
    qf.setHintingPreference(QFont::PreferNoHinting);
    qf.setStyleStrategy(QFont::PreferAntialias);
    return qf;
}

std::optional<Font> Font::named(const std::string& name, CGFloat size) {
    // prepareFonts must run before the lock is taken. Bundled-font registration reaches
    // invalidateNames, which locks this same non-recursive mutex, so calling it under the lock
    // would deadlock.
    prepareFonts();
    NameTable& table = nameTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (!table.built) table.build();
    if (auto it = table.faces.find(name); it != table.faces.end()) {
        return Font(it->second.family, size, it->second.weight, it->second.traits);
    }
    // Face names are tried before family names. A family match answers the regular weight with no
    // traits.
    if (table.familyFaces.count(name)) return Font(name, size);
    return std::nullopt;
}

std::vector<std::string> Font::familyNames() {
    prepareFonts();
    std::vector<std::string> out;
    for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Font::fontNames(const std::string& family) {
    prepareFonts();
    NameTable& table = nameTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (!table.built) table.build();
    auto it = table.familyFaces.find(family);
    return it == table.familyFaces.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> Font::registerFontFile(const std::string& path) {
    ensureGui();
    const int id = QFontDatabase::addApplicationFont(qs(path));
    // A negative id means Qt could not load the file; nothing is registered then, and the name
    // table is left as it is.
    if (id < 0) return {};
    std::vector<std::string> out;
    for (const QString& f : QFontDatabase::applicationFontFamilies(id)) out.push_back(f.toStdString());
    invalidateNames();
    return out;
}

std::vector<std::string> Font::registerBundledFonts() {
    static std::once_flag once;
    static std::vector<std::string> added;
    // The flag is spent even when there is no bundle or no fonts folder, so later calls never
    // retry and answer the same list. Files are matched by extension without regard to case, and
    // they are sorted so that they register in a fixed order. Passing the error_code keeps
    // filesystem failures from throwing.
    std::call_once(once, [] {
        ensureGui();
        const auto bundle = fnd::Bundle::main();
        if (!bundle) return;
        namespace fs = std::filesystem;
        const fs::path dir = fs::path(bundle->bundlePath()) / "fonts";
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) return;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            if (ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            for (auto& family : registerFontFile(file.string())) added.push_back(std::move(family));
        }
    });
    return added;
}

std::string Font::systemFamilyName() {
    // The choice is made once per process; fonts installed or registered later do not change it.
    static const std::string family = [] {
        ensureGui();
        if (familyInstalled("DejaVu Sans")) return std::string("DejaVu Sans");
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
    }();
    return family;
}

std::vector<std::string> Font::fallbackFamilies() {
    // Only installed families are kept, in this order, and the list is fixed by the first call.
    static const std::vector<std::string> families = [] {
        ensureGui();
        std::vector<std::string> out;
        for (const char* f : {"DejaVu Sans", "Noto Sans CJK SC", "Noto Sans CJK TC"}) {
            if (familyInstalled(f)) out.emplace_back(f);
        }
        return out;
    }();
    return families;
}

CGFloat Font::textStyleSize(TextStyle style) {
    switch (style) {
        case TextStyle::largeTitle: return 34;
        case TextStyle::title1: return 28;
        case TextStyle::title2: return 22;
        case TextStyle::title3: return 20;
        case TextStyle::headline: return 17;
        case TextStyle::subheadline: return 15;
        case TextStyle::body: return 17;
        case TextStyle::callout: return 16;
        case TextStyle::footnote: return 13;
        case TextStyle::caption1: return 12;
        case TextStyle::caption2: return 11;
    }
    // Reached only for a value outside the enumerators.
    return 17;
}

Font Font::preferredFont(TextStyle style) {
    return systemFont(textStyleSize(style), style == TextStyle::headline ? FontWeight::semibold : FontWeight::regular);
}

std::string Font::resolvedFamilyName() const {
    // The system family is answered without checking the database; other families fall back to it
    // when they are not installed.
    if (isSystemFont()) return systemFamilyName();
    prepareFonts();
    return familyInstalled(family_) ? family_ : systemFamilyName();
}

namespace {
// Builds a fresh QFont for every call and resolves it against the 72-dpi device, so the metrics
// come out in points.
QFontMetricsF metricsOf(const Font& f) { return QFontMetricsF(toQFont(f), pointDevice()); }
}  // namespace

CGFloat Font::ascender() const { return metricsOf(*this).ascent(); }
// Qt gives the descent as a positive distance, and it is negated here to keep the platform's sign.
CGFloat Font::descender() const { return -metricsOf(*this).descent(); }
CGFloat Font::leading() const { return metricsOf(*this).leading(); }
CGFloat Font::lineHeight() const {
    const QFontMetricsF m = metricsOf(*this);
    // A negative leading is counted as 0, so the line height is never smaller than ascent plus
    // descent.
    return m.ascent() + m.descent() + std::max<qreal>(0, m.leading());
}
CGFloat Font::capHeight() const { return metricsOf(*this).capHeight(); }
CGFloat Font::xHeight() const { return metricsOf(*this).xHeight(); }

}  // namespace gfx
