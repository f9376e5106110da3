#pragma once

#include "AudioFiles.h"
#include "Session.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ostra
{
class PluginEditor;
}

namespace ostra::cli
{
/** Throws Error (status 2) unless the target's extension is .png (or it is "-", standard output). */
void requirePng (const fs::path& target, const std::string& what);

/** Throws Error (status 2) when the picture would be written over a file the command reads. */
void refuseToOverwrite (const fs::path& target, const std::string& what, const std::optional<fs::path>& stateFile, const std::optional<fs::path>& audioFile);

/** The editor drawn offscreen at width x height for a processor with these settings, after up to a
    minute of the reader's audio has run through it as it would live (the display's timer about
    every 33 ms); overlay, if given, draws on top with the editor still alive. At a zoom other
    than 100 (percent) the picture is that much larger, drawn at that resolution. */
juce::Image editorPicture (const ProcessorSettings& settings,
                           AudioReader* reader,
                           int width,
                           int height,
                           const std::function<void (PluginEditor&, juce::Graphics&)>& overlay = {},
                           int zoomPercent = 100);

/** Encodes the image as PNG and replaces the target with it once complete ("-": writes it to
    standardOutput). */
void writePng (const juce::Image& image, const fs::path& target, std::ostream& standardOutput);
} // namespace ostra::cli
