#include "notequery.h"

#include <QHash>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr char16_t dotAbove = 0x0307;
constexpr char16_t dotlessI = 0x0131;
constexpr char16_t capitalIWithDot = 0x0130;

uint32_t foldOptions(CaseRules rules)
{
    return rules == CaseRules::Turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
}

// `text` normalized by `normalizer`: `text` itself (shared) when it already is; nothing
// when ICU fails.
std::optional<QString> normalized(const UNormalizer2 *normalizer, const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto *chars = reinterpret_cast<const UChar *>(text.constData());
    const auto size = int32_t(text.size());
    if (unorm2_spanQuickCheckYes(normalizer, chars, size, &status) == size && U_SUCCESS(status))
        return text;
    status = U_ZERO_ERROR;
    QString out(size + size / 4 + 8, Qt::Uninitialized);
    int32_t length = unorm2_normalize(normalizer, chars, size, reinterpret_cast<UChar *>(out.data()),
                                      int32_t(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(length);
        length = unorm2_normalize(normalizer, chars, size, reinterpret_cast<UChar *>(out.data()), length, &status);
    }
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(length);
    return out;
}

// `text` case folded fully by `rules`; nothing when ICU fails.
std::optional<QString> caseFolded(const QString &text, CaseRules rules)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto *chars = reinterpret_cast<const UChar *>(text.constData());
    const auto size = int32_t(text.size());
    QString out(size + size / 8 + 8, Qt::Uninitialized);
    int32_t length = u_strFoldCase(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), chars, size,
                                   foldOptions(rules), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(length);
        length = u_strFoldCase(reinterpret_cast<UChar *>(out.data()), length, chars, size, foldOptions(rules),
                               &status);
    }
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(length);
    return out;
}

// In a decomposed text, drops each combining dot above that sits on an i, I or ı (with
// only marks drawn elsewhere, such as below, between them) and makes that letter i: the
// dot is the i's own. So İ (I and the dot) is i by either rules, as Turkish lower-casing
// has it, and a dot written on an i changes nothing the reader sees. A dotless ı with the
// dot is the dotted i too, so a Turkish İ in any spelling folds to i.
void dropDotAboveI(QString &text)
{
    for (qsizetype k = text.indexOf(QChar(dotAbove)); k >= 0; k = text.indexOf(QChar(dotAbove), k)) {
        qsizetype base = k;
        while (base > 0) {
            qsizetype start = base - 1;
            char32_t c = text[start].unicode();
            if (QChar::isLowSurrogate(c) && start > 0 && text[start - 1].isHighSurrogate()) {
                --start;
                c = QChar::surrogateToUcs4(text[start], text[start + 1]);
            }
            const uint8_t combiningClass = u_getCombiningClass(UChar32(c));
            if (combiningClass == 0 || combiningClass == 230)
                break;
            base = start;
        }
        // text[base - 1], if any, is what the marks up to the dot are on.
        const char16_t letter = base > 0 ? text[base - 1].unicode() : 0;
        if (letter == u'i' || letter == u'I' || letter == dotlessI) {
            text[base - 1] = QChar(u'i');
            text.remove(k, 1);
        } else {
            ++k;
        }
    }
}

// Folding without shortcuts: canonical decomposition first, because case folding turns
// some marks into letters (the ypogegrammeni U+0345 into ι) and so would keep apart texts
// that differ only in how they are composed; then the dot rule, full case folding and
// canonical composition.
QString foldFully(const QString &text, CaseRules rules)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return text.toCaseFolded();
    std::optional<QString> decomposed = normalized(nfd, text);
    if (!decomposed)
        return text.toCaseFolded();
    if (decomposed->contains(QChar(dotAbove)))
        dropDotAboveI(*decomposed);
    const std::optional<QString> folded = caseFolded(*decomposed, rules);
    if (!folded)
        return text.toCaseFolded();
    // Text that folding leaves as it is (lower-case Cyrillic, CJK, emoji) shares the original.
    if (*folded == text) {
        status = U_ZERO_ERROR;
        const auto *chars = reinterpret_cast<const UChar *>(text.constData());
        if (unorm2_spanQuickCheckYes(nfc, chars, int32_t(text.size()), &status) == text.size() && U_SUCCESS(status))
            return text;
    }
    return normalized(nfc, *folded).value_or(*folded);
}

// Whether a unit alone can be read in place: it combines with nothing before it and
// composing leaves it as it is.
bool stableUnit(const UNormalizer2 *nfc, UChar unit)
{
    UErrorCode status = U_ZERO_ERROR;
    return u_getCombiningClass(unit) == 0 && unorm2_quickCheck(nfc, &unit, 1, &status) == UNORM_YES
        && U_SUCCESS(status);
}

// For each UTF-16 unit that foldFully() folds to one unit, where neither the unit nor its
// folded form can be changed by composing normalization or combine with a neighbour (both
// are "yes" for the composed quick check and combine with nothing before them): the folded
// unit. 0 for every other unit. A text made of such units alone folds unit by unit and is
// already composed; the table is taken from the full path itself, so the shortcut cannot
// disagree with it. One table per case rules.
struct SimpleFolding
{
    std::unique_ptr<char16_t[]> map;
    // For each folded unit, the other units that fold to it.
    QHash<char16_t, QVarLengthArray<char16_t, 2>> others;
};

SimpleFolding makeSimpleFolding(CaseRules rules)
{
    SimpleFolding result { std::make_unique<char16_t[]>(0x10000), {} };
    char16_t *map = result.map.get();
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
    const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status))
        return result;
    for (char32_t c = 1; c < 0x10000; ++c) {
        const UChar unit = UChar(c);
        if (QChar::isSurrogate(c) || !stableUnit(nfc, unit))
            continue;
        UChar folded[4];
        int32_t length = 0;
        UErrorCode st = U_ZERO_ERROR;
        if (unit != capitalIWithDot && unorm2_quickCheck(nfd, &unit, 1, &st) == UNORM_YES && U_SUCCESS(st)) {
            // Nothing to decompose and no dot to drop: foldFully() is case folding alone
            // (and composing, which changes nothing when the result passes below).
            length = u_strFoldCase(folded, 4, &unit, 1, foldOptions(rules), &st);
            if (U_FAILURE(st))
                continue;
        } else {
            const QString full = foldFully(QString(QChar(unit)), rules);
            length = int32_t(full.size());
            if (length == 1)
                folded[0] = full.front().unicode();
        }
        if (length != 1 || QChar::isSurrogate(folded[0]) || folded[0] == 0 || !stableUnit(nfc, folded[0]))
            continue;
        map[c] = char16_t(folded[0]);
        if (map[c] != c)
            result.others[map[c]].append(char16_t(c));
    }
    return result;
}

const SimpleFolding &simpleFolding(CaseRules rules)
{
    if (rules == CaseRules::Turkic) {
        static const SimpleFolding turkic = makeSimpleFolding(CaseRules::Turkic);
        return turkic;
    }
    static const SimpleFolding unicode = makeSimpleFolding(CaseRules::Unicode);
    return unicode;
}

const char16_t *simpleFoldTable(CaseRules rules)
{
    return simpleFolding(rules).map.get();
}

// The units that fold to `folded` one to one.
QVarLengthArray<char16_t, 4> unitsFoldingTo(char16_t folded, CaseRules rules)
{
    const SimpleFolding &folding = simpleFolding(rules);
    QVarLengthArray<char16_t, 4> units;
    if (folding.map[folded] == folded)
        units.append(folded);
    if (const auto it = folding.others.constFind(folded); it != folding.others.cend())
        units.append(it->constData(), it->size());
    return units;
}

// Whether a match that ends at `end` ends where a character ends: "cafe" is not in "café"
// even when the accent is a combining mark of its own.
bool endsACharacter(QStringView text, qsizetype end)
{
    if (end >= text.size())
        return true;
    char32_t next = text[end].unicode();
    if (QChar::isHighSurrogate(next) && end + 1 < text.size())
        next = QChar::surrogateToUcs4(char16_t(next), text[end + 1].unicode());
    return !QChar::isMark(next);
}

// Tries `matchAt` at the places of `text` up to `last` where one of `firstUnits` stands and
// one of `lastUnits` stands `length` - 1 units further on, eight places at a time, moving
// `at` past the places tried; true as soon as `matchAt` is. The caller tries the last few
// places (fewer than eight) itself.
template <typename MatchAt>
bool scanCandidates(const char16_t *text, qsizetype &at, qsizetype last, qsizetype length,
                    const QVarLengthArray<char16_t, 4> &firstUnits, const QVarLengthArray<char16_t, 4> &lastUnits,
                    MatchAt matchAt)
{
#if defined(__SSE2__)
    const auto anyOf = [](__m128i block, const QVarLengthArray<char16_t, 4> &units) {
        __m128i found = _mm_setzero_si128();
        for (char16_t unit : units)
            found = _mm_or_si128(found, _mm_cmpeq_epi16(block, _mm_set1_epi16(short(unit))));
        return found;
    };
    for (; at + 8 <= last + 1; at += 8) {
        __m128i found = anyOf(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at)), firstUnits);
        if (length > 1)
            found = _mm_and_si128(
                found, anyOf(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + length - 1)), lastUnits));
        unsigned mask = unsigned(_mm_movemask_epi8(found));
        while (mask) {
            const int bit = std::countr_zero(mask);
            if (matchAt(at + bit / 2))
                return true;
            mask &= ~(3u << bit);
        }
    }
#else
    Q_UNUSED(text);
    Q_UNUSED(at);
    Q_UNUSED(last);
    Q_UNUSED(length);
    Q_UNUSED(firstUnits);
    Q_UNUSED(lastUnits);
    Q_UNUSED(matchAt);
#endif
    return false;
}

// The rules currentRules() gives, or -1 when the device's locale is to be read.
std::atomic<int> currentRulesValue { -1 };
std::mutex currentRulesMutex;

} // namespace

NoteQuery::NoteQuery(const QString &text) : NoteQuery(text, currentRules()) { }

NoteQuery::NoteQuery(const QString &text, CaseRules rules)
    : m_empty(text.isEmpty()), m_rules(rules), m_table(simpleFoldTable(rules)), m_folded(fold(text, rules))
{
    if (m_folded.isEmpty())
        return;
    m_firstUnits = unitsFoldingTo(m_folded.front().unicode(), rules);
    m_lastUnits = unitsFoldingTo(m_folded.back().unicode(), rules);
}

CaseRules NoteQuery::rulesFor(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
        return CaseRules::Turkic;
    default:
        return CaseRules::Unicode;
    }
}

CaseRules NoteQuery::currentRules()
{
    int rules = currentRulesValue.load(std::memory_order_acquire);
    if (rules < 0) {
        std::lock_guard lock(currentRulesMutex);
        rules = currentRulesValue.load(std::memory_order_relaxed);
        if (rules < 0) {
            rules = int(rulesFor(QLocale::system()));
            currentRulesValue.store(rules, std::memory_order_release);
        }
    }
    return CaseRules(rules);
}

void NoteQuery::setLocale(const std::optional<QLocale> &locale)
{
    std::lock_guard lock(currentRulesMutex);
    currentRulesValue.store(locale ? int(rulesFor(*locale)) : -1, std::memory_order_release);
}

bool NoteQuery::foldsInPlace(QStringView text, CaseRules rules)
{
    const char16_t *table = simpleFoldTable(rules);
    for (const QChar c : text) {
        if (!table[c.unicode()])
            return false;
    }
    return true;
}

bool NoteQuery::matches(QStringView foldedText) const
{
    if (m_empty || m_folded.isEmpty())
        return true;
    const QStringView query(m_folded);
    const qsizetype m = query.size();
    const qsizetype last = foldedText.size() - m;
    if (last < 0)
        return false;
    const char16_t *text = foldedText.utf16();
    const char16_t *q = query.utf16();
    const auto matchAt = [&](qsizetype at) {
        return std::equal(q + 1, q + m, text + at + 1) && endsACharacter(foldedText, at + m);
    };
    // Candidates are the places where both the query's first and its last unit are found;
    // the rest of the query is compared only there.
    qsizetype at = 0;
    if (m > 1 && scanCandidates(text, at, last, m, { q[0] }, { q[m - 1] }, matchAt))
        return true;
    // Elsewhere (and for the last few places) candidates are found by the first unit, a
    // vectorised scan of its own.
    const QChar firstChar(q[0]);
    for (; at <= last; ++at) {
        at = foldedText.indexOf(firstChar, at);
        if (at < 0 || at > last)
            return false;
        if (matchAt(at))
            return true;
    }
    return false;
}

bool NoteQuery::matchesInPlace(QStringView text) const
{
    if (m_empty || m_folded.isEmpty())
        return true;
    const qsizetype m = m_folded.size();
    const qsizetype last = text.size() - m;
    if (last < 0 || m_firstUnits.isEmpty() || m_lastUnits.isEmpty())
        return false;
    const char16_t *table = m_table;
    const char16_t *t = text.utf16();
    const auto *q = reinterpret_cast<const char16_t *>(m_folded.utf16());
    const auto matchAt = [&](qsizetype at) {
        for (qsizetype j = 1; j < m; ++j) {
            if (table[t[at + j]] != q[j])
                return false;
        }
        return at + m >= text.size() || !QChar::isMark(table[t[at + m]]);
    };
    // Candidates are the places where a unit that folds to the query's first unit, and one
    // that folds to its last, are found.
    qsizetype at = 0;
    if (scanCandidates(t, at, last, m, m_firstUnits, m_lastUnits, matchAt))
        return true;
    for (; at <= last; ++at) {
        if (table[t[at]] == q[0] && matchAt(at))
            return true;
    }
    return false;
}

QString NoteQuery::fold(const QString &text, CaseRules rules)
{
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    // Plain ASCII needs at most lower-casing, and most text needs nothing: share it. (Under
    // the Turkic rules an I folds to the dotless ı, which the table below gives.)
    qsizetype i = 0;
    bool hasUpper = false;
    bool hasCapitalI = false;
    for (; i < size && begin[i] < 0x80; ++i) {
        hasUpper = hasUpper || (begin[i] >= 'A' && begin[i] <= 'Z');
        hasCapitalI = hasCapitalI || begin[i] == 'I';
    }
    if (i == size && !(hasCapitalI && rules == CaseRules::Turkic)) {
        if (!hasUpper)
            return text;
        QString lower = text;
        char16_t *out = reinterpret_cast<char16_t *>(lower.data());
        for (qsizetype k = 0; k < size; ++k) {
            if (out[k] >= 'A' && out[k] <= 'Z')
                out[k] = char16_t(out[k] + ('a' - 'A'));
        }
        return lower;
    }
    // Most other text (Cyrillic, Greek, CJK, precomposed Latin) folds unit by unit; the
    // copy is made only when a unit changes.
    {
        const char16_t *table = simpleFoldTable(rules);
        QString result = text;
        char16_t *out = nullptr;
        qsizetype k = 0;
        for (; k < size; ++k) {
            const char16_t unit = begin[k];
            const char16_t folded = table[unit];
            if (!folded)
                break;
            if (folded != unit) {
                if (!out)
                    out = reinterpret_cast<char16_t *>(result.data());
                out[k] = folded;
            }
        }
        if (k == size)
            return result;
    }
    return foldFully(text, rules);
}
