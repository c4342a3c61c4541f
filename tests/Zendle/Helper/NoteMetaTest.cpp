/*
 * Checks the NoteMeta marker words and how they behave in comma lists built by commaAppend, split
 * by commaComps and trimmed by commaRemove.
 */
#include "Zendle/Helper/NoteMeta.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Utils/String+.h"

namespace {

using zendle::NoteMeta;

TEST(NoteMeta, MarkerWordsAreStoredAsTheyAreNamed) {
    // The words are stored and synchronised with notes: their texts never change.
    const std::vector<std::pair<std::u16string_view, std::u16string_view>> words = {
        {NoteMeta::todoAllChecked, u"todoAllChecked"}, {NoteMeta::viewOnly, u"viewOnly"},
        {NoteMeta::allDay, u"allDay"},                 {NoteMeta::calAnniversary, u"calAnniversary"},
        {NoteMeta::calBirthday, u"calBirthday"},       {NoteMeta::calMultiDay, u"calMultiDay"},
        {NoteMeta::calRepeating, u"calRepeating"},
    };
    for (const auto& [constant, text] : words) EXPECT_EQ(constant, text);
}

TEST(NoteMeta, MarkersInACommaList) {
    std::u16string meta;
    // The list is read back only through commaComps, so the test doesn't depend on the exact
    // separator commaAppend writes.
    zendle::commaAppend(meta, NoteMeta::allDay, true);
    zendle::commaAppend(meta, NoteMeta::calRepeating, true);
    const std::u16string both = meta;
    zendle::commaAppend(meta, NoteMeta::allDay, true);
    EXPECT_EQ(meta, both);   // appending a listed marker again changes nothing

    // Compares whole pieces, so a marker that is only part of another piece doesn't count.
    const auto has = [&](std::u16string_view marker) {
        for (const auto& piece : zendle::commaComps(meta)) {
            if (piece == marker) return true;
        }
        return false;
    };
    EXPECT_TRUE(has(NoteMeta::allDay));
    EXPECT_TRUE(has(NoteMeta::calRepeating));
    EXPECT_FALSE(has(NoteMeta::calMultiDay));

    zendle::commaRemove(meta, NoteMeta::allDay);
    EXPECT_FALSE(has(NoteMeta::allDay));
    // After the removal, the list splits into the single piece calRepeating.
    EXPECT_EQ(zendle::commaComps(meta), std::vector<std::u16string>{u"calRepeating"});
}

}  // namespace
