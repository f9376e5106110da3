/*
 * Steps through the fixed list of zoom percentages and keeps the chosen one between editors.
 * forUser picks the standalone app's settings when they exist, else a settings file under the
 * user's application data; fixed recalls one value and keeps nothing. Every recall goes through
 * usable, so a kept value that is not a choice comes back as 100.
 */
#include "EditorZoom.h"

#include <juce_audio_utils/juce_audio_utils.h>

#if JucePlugin_Build_Standalone
    #include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

namespace ostra
{
namespace zoom
{
    bool isChoice (int percent) noexcept
    {
        return std::find (choices.begin(), choices.end(), percent) != choices.end();
    }

    int stepped (int percent, int step) noexcept
    {
        // Upward, the first choice above percent wins, and percent need not be a choice itself:
        // 110 steps to 125, while 200 has nothing above and stays 200.
        if (step > 0)
        {
            for (const auto choice : choices)
                if (choice > percent)
                    return choice;

            return choices.back();
        }

        // Downward the walk starts at the largest choice: 110 steps to 100, and 75 stays 75.
        for (auto it = choices.rbegin(); it != choices.rend(); ++it)
            if (*it < percent)
                return *it;

        return choices.front();
    }

    juce::String caption (int percent) { return juce::String (percent) + " %"; }
} // namespace zoom

namespace
{
    // Any value outside the choices, such as 90, reads as 100.
    int usable (int percent) { return zoom::isChoice (percent) ? percent : 100; }

    class FileZoomMemory final : public ZoomMemory
    {
    public:
        explicit FileZoomMemory (juce::File f)
            : file (std::move (f))
        {
        }

        int recall() const override
        {
            // A missing file reads as 100 and is not created by reading.
            if (! file.existsAsFile())
                return 100;

            return usable (juce::PropertiesFile (file, options()).getIntValue (key, 100));
        }

        void remember (int percent) override
        {
            // Read afresh, so that whatever else another instance wrote there stays.
            file.getParentDirectory().createDirectory();
            juce::PropertiesFile settings (file, options());
            settings.setValue (key, percent);
            // With no save delay set, this writes at once; its success flag is dropped.
            settings.saveIfNeeded();
        }

    private:
        static juce::PropertiesFile::Options options()
        {
            juce::PropertiesFile::Options o;
            o.storageFormat = juce::PropertiesFile::storeAsXML;
            o.millisecondsBeforeSaving = -1; // saved at once, by remember()
            return o;
        }

        static constexpr const char* key = "zoom";
        juce::File file;
    };

    class FixedZoom final : public ZoomMemory
    {
    public:
        // The percent is checked once here, so fixed (90) always recalls 100.
        explicit FixedZoom (int p)
            : percent (usable (p))
        {
        }

        int recall() const override { return percent; }
        void remember (int) override {}

    private:
        int percent;
    };

#if JucePlugin_Build_Standalone
    /** The standalone app's own settings, saved with the rest of them when the app saves them. */
    class StandaloneZoomMemory final : public ZoomMemory
    {
    public:
        int recall() const override
        {
            auto* settings = appSettings();
            // Without a holder or its settings the zoom reads as 100, as a missing file does.
            return settings != nullptr ? usable (settings->getIntValue (key, 100)) : 100;
        }

        void remember (int percent) override
        {
            if (auto* settings = appSettings())
                settings->setValue (key, percent);
        }

        static juce::PropertySet* appSettings()
        {
            // Null when there is no holder; forUser checks for settings before choosing this
            // memory, and both methods check again.
            auto* holder = juce::StandalonePluginHolder::getInstance();
            return holder != nullptr ? holder->settings.get() : nullptr;
        }

    private:
        static constexpr const char* key = "editorZoom";
    };
#endif
} // namespace

std::unique_ptr<ZoomMemory> ZoomMemory::forUser ([[maybe_unused]] juce::AudioProcessor::WrapperType wrapper)
{
#if JucePlugin_Build_Standalone
    // A standalone build whose app has no settings falls through to the settings file.
    if (wrapper == juce::AudioProcessor::wrapperType_Standalone && StandaloneZoomMemory::appSettings() != nullptr)
        return std::make_unique<StandaloneZoomMemory>();
#endif

    return inFile (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ostra Tolvane").getChildFile ("editor.settings"));
}

std::unique_ptr<ZoomMemory> ZoomMemory::inFile (const juce::File& settingsFile)
{
    return std::make_unique<FileZoomMemory> (settingsFile);
}

std::unique_ptr<ZoomMemory> ZoomMemory::fixed (int percent)
{
    return std::make_unique<FixedZoom> (percent);
}
} // namespace ostra
