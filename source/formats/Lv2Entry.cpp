// The LV2 plug-in's entry point: JUCE's own descriptor (renamed juceLv2Descriptor by the build) with
// an instantiate of ours in front, which hands JUCE the host's options in the form it reads.
// Everything else is JUCE's.

#include "Lv2Options.h"

#include <lv2/core/lv2.h>

#include <cstring>
#include <vector>

#undef lv2_descriptor

namespace
{
const LV2_Descriptor& juceDescriptor()
{
    return *juceLv2Descriptor (0);
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    const auto& juce = juceDescriptor();
    LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;

    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
    {
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
            map = static_cast<LV2_URID_Map*> ((*f)->data);
        else if (std::strcmp ((*f)->URI, LV2_OPTIONS__options) == 0)
            options = static_cast<const LV2_Options_Option*> ((*f)->data);
    }

    if (map == nullptr || options == nullptr)
        return juce.instantiate (&juce, sampleRate, bundlePath, features);

    const auto rewritten = ostra::lv2::withEightByteIntsAsLong (options, *map);
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (rewritten.data()) };
    std::vector<const LV2_Feature*> list;

    for (auto* const* f = features; *f != nullptr; ++f)
        list.push_back (std::strcmp ((*f)->URI, LV2_OPTIONS__options) == 0 ? &optionsFeature : *f);

    list.push_back (nullptr);

    // JUCE reads the options here and keeps no pointer to them.
    return juce.instantiate (&juce, sampleRate, bundlePath, list.data());
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index);

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor = []
    {
        auto d = juceDescriptor();
        d.instantiate = instantiate;
        return d;
    }();

    return &descriptor;
}
