#pragma once

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ostra::lv2
{
/** The host's options with every block-length option that is an atom:Int of 8 bytes retyped as
    atom:Long, what an 8-byte integer is in LV2; all else as given, still ending in a zero entry.
    Audacity 3.2 passes its block lengths that way, and JUCE's wrapper, which reads an Int only
    when it has 4 bytes, would find no block length and refuse to instantiate. The values stay
    where the host put them. */
inline std::vector<LV2_Options_Option> withEightByteIntsAsLong (const LV2_Options_Option* options, LV2_URID_Map& map)
{
    const auto atomInt = map.map (map.handle, LV2_ATOM__Int);
    const auto atomLong = map.map (map.handle, LV2_ATOM__Long);
    const LV2_URID blockLengths[] = { map.map (map.handle, LV2_BUF_SIZE__minBlockLength),
                                      map.map (map.handle, LV2_BUF_SIZE__maxBlockLength),
                                      map.map (map.handle, LV2_BUF_SIZE__nominalBlockLength),
                                      map.map (map.handle, LV2_BUF_SIZE__sequenceSize) };
    std::vector<LV2_Options_Option> result;

    // The list ends at an entry without a value, where JUCE stops reading too.
    for (auto* option = options; option != nullptr && option->value != nullptr; ++option)
    {
        auto copy = *option;
        const auto isBlockLength = std::find (std::begin (blockLengths), std::end (blockLengths), copy.key) != std::end (blockLengths);

        if (isBlockLength && copy.type == atomInt && copy.size == sizeof (int64_t))
            copy.type = atomLong;

        result.push_back (copy);
    }

    result.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
    return result;
}
} // namespace ostra::lv2
