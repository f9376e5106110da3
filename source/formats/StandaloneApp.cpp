// The standalone app: JUCE's standalone window and application, with the state-file commands of
// its Options menu made our own (the dialogs start where the states are, a file that is not a
// state says so, and the title names the state loaded or saved).

#include "standalone/StateFiles.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

// After the modules it uses: the header includes none of them itself.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace ostra
{
namespace
{
    // The standard JUCE standalone window, with its Options button hidden and replaced by one
    // whose save and load commands remember the state file in the settings and show it in the
    // title.
    class AppWindow final : public juce::StandaloneFilterWindow
    {
    public:
        // The false means the window does not take ownership of settings; App's properties object
        // keeps it.
        AppWindow (const juce::String& name, juce::PropertySet* settings)
            : juce::StandaloneFilterWindow (name, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), settings, false)
        {
            // JUCE's Options button gives way to ours, in the same place, with the same items.
            for (auto* child : getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Options")
                    button->setVisible (false);

            // Qualified with Component so the button becomes a direct child of the window, which
            // resized places over the title bar.
            Component::addAndMakeVisible (optionsButton);
            optionsButton.setTriggeredOnMouseDown (true);
            optionsButton.onClick = [this]
            { showOptions(); };
            // Places the button now, because the window may already have its size before the
            // button exists.
            resized();
        }

        void resized() override
        {
            juce::StandaloneFilterWindow::resized();
            // Example: a title bar 30 pixels high gives a button 22 pixels high, 6 pixels from the
            // top.
            optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
        }

    private:
        juce::File lastFile() const
        {
            auto* settings = pluginHolder->settings.get();
            // Gives an empty File when there are no settings or no stored path. Both the dialogs'
            // starting points and remember use the lastStateFile key.
            return settings != nullptr && settings->getValue ("lastStateFile").isNotEmpty() ? juce::File (settings->getValue ("lastStateFile")) : juce::File();
        }

        void remember (const juce::File& file)
        {
            if (auto* settings = pluginHolder->settings.get())
                settings->setValue ("lastStateFile", file.getFullPathName());

            // Called only after a successful save or load, so the stored path and the title always
            // name a file that was actually written or read.
            setName (stateFiles::windowTitle (file));
        }

        static juce::File documents() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }

        void showOptions()
        {
            juce::PopupMenu menu;
            menu.addItem (1, "Audio/MIDI Settings...");
            menu.addSeparator();
            menu.addItem (2, "Save current state...");
            menu.addItem (3, "Load a saved state...");
            menu.addSeparator();
            menu.addItem (4, "Reset to default state");

            // The menu answers asynchronously, so the window may already be gone; the SafePointer
            // is null then and the choice is dropped.
            juce::Component::SafePointer<AppWindow> window (this);
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton), [window] (int result)
                                {
                                    if (window == nullptr)
                                        return;

                                    switch (result)
                                    {
                                        case 1: window->pluginHolder->showAudioSettingsDialog(); break;
                                        case 2: window->saveState(); break;
                                        case 3: window->loadState(); break;
                                        // After a reset the title names no state, the same as an
                                        // empty file.
                                        case 4: window->resetToDefaultState(); window->setName (stateFiles::windowTitle ({})); break;
                                        default: break;
                                    } });
        }

        void saveState()
        {
            // The chooser is kept as a member so it outlives this call while the asynchronous
            // dialog is open. Starting a new dialog replaces the previous chooser.
            chooser = std::make_unique<juce::FileChooser> ("Save current state", stateFiles::saveSuggestion (lastFile(), stateFiles::factoryPresetsFolder(), documents()), "*" + stateFiles::extension);
            const auto mode = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting;

            chooser->launchAsync (mode, [this] (const juce::FileChooser& fc)
                                  {
                                      const auto chosen = fc.getResult();
                                      const auto file = stateFiles::withExtension (chosen);

                                      // An empty File means the dialog was cancelled or gave no
                                      // usable name, so nothing is written.
                                      if (file == juce::File())
                                          return;

                                      // The dialog asked about the name as typed, not about the one with the extension.
                                      if (! stateFiles::replacesUnasked (chosen))
                                      {
                                          writeState (file);
                                          return;
                                      }

                                      // A nonzero result means Replace; Cancel leaves the existing
                                      // file and the title as they were.
                                      juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon,
                                                                          "Replace the state?",
                                                                          "\"" + file.getFullPathName() + "\" already exists. Replace it with the current state?",
                                                                          "Replace",
                                                                          "Cancel",
                                                                          this,
                                                                          juce::ModalCallbackFunction::create ([this, file] (int result)
                                                                                                               {
                                                                                                                   if (result != 0)
                                                                                                                       writeState (file); })); });
        }

        // Serialises the processor's state and replaces the file's contents. On a write failure it
        // warns and returns before remember, so the title and stored path still name the previous
        // state.
        void writeState (const juce::File& file)
        {
            juce::MemoryBlock data;
            getAudioProcessor()->getStateInformation (data);

            if (! file.replaceWithData (data.getData(), data.getSize()))
            {
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "State not saved", "\"" + file.getFullPathName() + "\" could not be written; the state was not saved.");
                return;
            }

            remember (file);
        }

        void loadState()
        {
            chooser = std::make_unique<juce::FileChooser> ("Load a saved state", stateFiles::loadDialogStart (lastFile(), stateFiles::factoryPresetsFolder(), documents()), "*" + stateFiles::extension);
            const auto mode = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

            chooser->launchAsync (mode, [this] (const juce::FileChooser& fc)
                                  {
                                      const auto file = fc.getResult();

                                      if (file == juce::File())
                                          return;

                                      // load returns an empty string on success, or otherwise the
                                      // message shown to the user.
                                      const auto problem = stateFiles::load (*getAudioProcessor(), file);

                                      if (problem.isNotEmpty())
                                      {
                                          juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "State not loaded", problem);
                                          return;
                                      }

                                      remember (file); });
        }

        juce::TextButton optionsButton { "Options" };
        std::unique_ptr<juce::FileChooser> chooser;
    };

    // Owns the settings file and the single window, and routes quit requests so that an open
    // dialog is closed before the app quits.
    class App final : public juce::JUCEApplication
    {
    public:
        App()
        {
            juce::PropertiesFile::Options options;
            options.applicationName = getApplicationName();
            options.filenameSuffix = ".settings";
            options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
            // On Linux and BSD the settings file is placed under ~/.config.
            options.folderName = "~/.config";
#endif
            properties.setStorageParameters (options);
        }

        const juce::String getApplicationName() override { return JucePlugin_Name; }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        // Each launch runs as its own instance, so a second launch is ignored here rather than
        // passed to the first.
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            // The window receives a pointer to the user settings, which properties still owns.
            window = std::make_unique<AppWindow> (getApplicationName(), properties.getUserSettings());
            window->setVisible (true);
        }

        void shutdown() override
        {
            // The window is deleted first, while the settings it points to still exist; then the
            // settings file is written.
            window = nullptr;
            properties.saveIfNeeded();
        }

        void systemRequestedQuit() override
        {
            // The plugin state is saved before any dialog is cancelled, so it is kept even if the
            // quit is retried.
            if (window != nullptr)
                window->pluginHolder->savePluginState();

            // A dialog open: close it first, then ask again.
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
                juce::Timer::callAfterDelay (100, []
                                             {
                                                 // The app is looked up again when the timer fires,
                                                 // because it may have shut down in the meantime.
                                                 if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                     app->systemRequestedQuit(); });
            else
                quit();
        }

    private:
        juce::ApplicationProperties properties;
        std::unique_ptr<AppWindow> window;
    };
} // namespace
} // namespace ostra

// JUCE's start-up calls this and takes ownership of the App it returns.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ostra::App();
}
