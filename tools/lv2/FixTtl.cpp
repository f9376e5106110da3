// Finishes the dsp.ttl that JUCE 7.0.5 writes for the LV2 bundle:
//
//     lv2-fix-ttl BUNDLE/dsp.ttl PLUGIN_URI
//
// - A choice parameter's lv2:scalePoint values are written normalised (item i of N at i / (N - 1))
//   while its lv2:minimum and lv2:maximum are the plain 0 and N - 1, and the plug-in reads the
//   values a host sends as plain. A host that offers the list would send the wrong item, so the
//   i-th scale point of every parameter gets the value i. Switches (0 and 1) stay as they are.
// - A parameter's lv2:default, lv2:minimum and lv2:maximum are written as integers where they are
//   whole ("800"); LV2 wants floats ("800.0").
// - The plug-in gets its class (a spatial effect) and its licence, which JUCE has no setting for,
//   and is declared a doap:Project, which its maintainer and release (written by JUCE) describe.

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace
{
const char* pluginClass = "lv2:SpatialPlugin , doap:Project";
const char* licence = "<http://spdx.org/licenses/GPL-3.0-or-later>";
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: lv2-fix-ttl BUNDLE/dsp.ttl PLUGIN_URI\n");
        return 2;
    }

    const std::string path = argv[1];
    const std::string pluginSubject = std::string ("<") + argv[2] + ">";
    std::ifstream in (path);

    if (! in)
    {
        std::fprintf (stderr, "lv2-fix-ttl: cannot read %s\n", path.c_str());
        return 1;
    }

    const std::regex wholeNumber (R"(^(\s*lv2:(default|minimum|maximum) )(-?[0-9]+)(\s*[;.,]?\s*)$)");
    std::ostringstream out;
    std::string line;
    int nextIndex = -1; // -1: not inside a parameter's scale points
    int scalePoints = 0, numbers = 0;
    bool inPlugin = false, classGiven = false, licenceGiven = false;

    while (std::getline (in, line))
    {
        const auto firstNonSpace = line.find_first_not_of (" \t");

        if (firstNonSpace == 0 && ! line.empty() && line[0] != '@')
        {
            nextIndex = -1; // a new subject starts at the left margin
            inPlugin = line == pluginSubject;
        }

        if (line.find ("lv2:scalePoint [") != std::string::npos)
            nextIndex = 0;

        const auto value = line.find ("rdf:value ");

        if (nextIndex >= 0 && value != std::string::npos)
        {
            line = line.substr (0, value) + "rdf:value " + std::to_string (nextIndex++) + " ;";
            ++scalePoints;
        }

        std::smatch match;

        if (std::regex_match (line, match, wholeNumber))
        {
            line = match[1].str() + match[3].str() + ".0" + match[4].str();
            ++numbers;
        }

        // (Each step leaves a file it has already finished as it is.)
        if (inPlugin && line == "\ta lv2:Plugin ;")
            line = std::string ("\ta lv2:Plugin , ") + pluginClass + " ;";

        classGiven = classGiven || (inPlugin && line.find (pluginClass) != std::string::npos);
        licenceGiven = licenceGiven || (inPlugin && line.rfind ("\tdoap:license ", 0) == 0);
        out << line << '\n';

        if (inPlugin && ! licenceGiven && line.rfind ("\tdoap:name ", 0) == 0)
        {
            out << "\tdoap:license " << licence << " ;\n";
            licenceGiven = true;
        }
    }

    if (! classGiven || ! licenceGiven)
    {
        std::fprintf (stderr, "lv2-fix-ttl: %s has no plug-in description of the expected form\n", path.c_str());
        return 1;
    }

    const auto tempPath = path + ".tmp";
    {
        std::ofstream file (tempPath, std::ios::trunc);
        file << out.str();

        if (! file.flush())
        {
            std::fprintf (stderr, "lv2-fix-ttl: cannot write %s\n", tempPath.c_str());
            return 1;
        }
    }

    if (std::rename (tempPath.c_str(), path.c_str()) != 0)
    {
        std::fprintf (stderr, "lv2-fix-ttl: cannot replace %s\n", path.c_str());
        return 1;
    }

    std::printf ("lv2-fix-ttl: %d scale point values and %d whole numbers in %s\n", scalePoints, numbers, path.c_str());
    return 0;
}
