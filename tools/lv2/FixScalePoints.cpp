// Rewrites the lv2:scalePoint values of the generated dsp.ttl to plain item indices.
//
//     lv2-fix-scale-points BUNDLE/dsp.ttl
//
// JUCE 7.0.5 writes a choice parameter's scale points normalised (item i of N at i / (N - 1))
// while its lv2:minimum and lv2:maximum are the plain 0 and N - 1, and the plug-in reads the
// values a host sends as plain. A host that offers the list would then send the wrong item, so
// the i-th scale point of every parameter gets the value i. Switches (0 and 1) stay as they are.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: lv2-fix-scale-points BUNDLE/dsp.ttl\n");
        return 2;
    }

    const std::string path = argv[1];
    std::ifstream in (path);

    if (! in)
    {
        std::fprintf (stderr, "lv2-fix-scale-points: cannot read %s\n", path.c_str());
        return 1;
    }

    std::ostringstream out;
    std::string line;
    int nextIndex = -1; // -1: not inside a parameter's scale points
    int rewritten = 0;

    while (std::getline (in, line))
    {
        const auto firstNonSpace = line.find_first_not_of (" \t");

        if (firstNonSpace == 0 && ! line.empty() && line[0] != '@')
            nextIndex = -1; // a new subject starts at the left margin

        if (line.find ("lv2:scalePoint [") != std::string::npos)
            nextIndex = 0;

        const auto value = line.find ("rdf:value ");

        if (nextIndex >= 0 && value != std::string::npos)
        {
            line = line.substr (0, value) + "rdf:value " + std::to_string (nextIndex++) + " ;";
            ++rewritten;
        }

        out << line << '\n';
    }

    const auto tempPath = path + ".tmp";
    {
        std::ofstream file (tempPath, std::ios::trunc);
        file << out.str();

        if (! file.flush())
        {
            std::fprintf (stderr, "lv2-fix-scale-points: cannot write %s\n", tempPath.c_str());
            return 1;
        }
    }

    if (std::rename (tempPath.c_str(), path.c_str()) != 0)
    {
        std::fprintf (stderr, "lv2-fix-scale-points: cannot replace %s\n", path.c_str());
        return 1;
    }

    std::printf ("lv2-fix-scale-points: %d scale point values in %s\n", rewritten, path.c_str());
    return 0;
}
