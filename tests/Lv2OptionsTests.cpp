/*
 * Checks lv2::withEightByteIntsAsLong, which returns a copy of an LV2 options list in which each
 * atom Int entry that is 8 bytes in size is typed atom Long. Every entry keeps its key, size and
 * value pointer, the zero terminator included, and the other entries also keep their types.
 * UridMap stands in for a host's URID map here.
 */
#include "formats/Lv2Options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ostra::test
{
namespace
{
    /** A host's URID map: each URI gets the next number. */
    struct UridMap
    {
        // handle points at the ids map; emplace leaves an existing entry alone, so a URI mapped
        // twice gets the same number, and numbering from 1 keeps every URID apart from the
        // terminator's key of 0.
        static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& ids = *static_cast<std::map<std::string, LV2_URID>*> (handle);
            return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
        }

        std::map<std::string, LV2_URID> ids;
        // The feature's handle points at this object's own ids, so a copied UridMap would still
        // map into the original.
        LV2_URID_Map feature { &ids, map };
        LV2_URID operator() (const char* uri) { return feature.map (feature.handle, uri); }
    };
} // namespace

TEST (Lv2Options, EightByteIntBlockLengthsBecomeLongAndTheRestStaysAsGiven)
{
    UridMap urid;
    const int64_t maxBlock = 4096, nominalBlock = 1024;
    const int32_t minBlock = 1;
    const float sampleRate = 44100.0f;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int64_t), urid (LV2_ATOM__Int), &maxBlock }, // as Audacity 3.2 sends it
        { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__nominalBlockLength), sizeof (int64_t), urid (LV2_ATOM__Int), &nominalBlock },
        { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), urid (LV2_ATOM__Int), &minBlock }, // a proper Int
        { LV2_OPTIONS_INSTANCE, 0, urid ("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (float), urid (LV2_ATOM__Float), &sampleRate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    // Four options plus the terminator.
    const auto result = lv2::withEightByteIntsAsLong (options, urid.feature);
    ASSERT_EQ (result.size(), 5u);

    struct Expected
    {
        LV2_URID type;
        const void* value;
    };

    // Only the two 8-byte Ints turn into Long.
    const Expected expected[] = { { urid (LV2_ATOM__Long), &maxBlock }, { urid (LV2_ATOM__Long), &nominalBlock }, { urid (LV2_ATOM__Int), &minBlock }, { urid (LV2_ATOM__Float), &sampleRate } };

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (result[i].key, options[i].key) << i;
        EXPECT_EQ (result[i].size, options[i].size) << i;
        EXPECT_EQ (result[i].type, expected[i].type) << i;
        // The value pointers stay the same, so the result points at the caller's data.
        EXPECT_EQ (result[i].value, expected[i].value) << i;
    }

    EXPECT_EQ (result[4].key, 0u);
    EXPECT_EQ (result[4].value, nullptr);
}
} // namespace ostra::test
