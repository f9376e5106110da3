#include "Cli.h"
#include "ParameterText.h"
#include "state/StateBlob.h"

namespace ostra::cli
{
namespace
{
    /** The XML inside a state blob of this plug-in; throws for anything the plug-in would ignore. */
    std::unique_ptr<juce::XmlElement> readStateXml (const juce::File& file)
    {
        if (! file.existsAsFile())
            throw Error ("cannot read state " + file.getFullPathName() + ": no such file");

        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            throw Error ("cannot read state " + file.getFullPathName());

        if (bytes.getSize() > (size_t) std::numeric_limits<int>::max())
            throw Error (file.getFileName() + " is not a state of Ostra Tolvane: too large");

        if (auto xml = state::readXml (bytes.getData(), (int) bytes.getSize()))
            return xml;

        throw Error (file.getFileName() + " is not a state of Ostra Tolvane: no state blob with readable XML and an <OstraState> root");
    }
} // namespace

void loadStateFile (PluginProcessor& processor, const juce::File& file)
{
    readStateXml (file);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
}

int stateCommand (const juce::StringArray& args, std::ostream& out)
{
    const auto action = args[1];

    if (action == "show")
    {
        if (args.size() != 3)
            throw Error ("usage: ostra state show FILE", 2);

        const auto xml = readStateXml (juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));
        out << xml->toString().toStdString();
        return 0;
    }

    if (action == "save")
    {
        if (args.size() < 3 || args[2].startsWith ("--"))
            throw Error ("usage: ostra state save OUT [--set ID=VALUE]...", 2);

        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (args[2]);
        PluginProcessor processor;

        for (int i = 3; i < args.size(); ++i)
        {
            if (args[i] != "--set" || i + 1 >= args.size())
                throw Error ("usage: ostra state save OUT [--set ID=VALUE]...", 2);

            applyAssignment (processor, parseAssignment (args[++i]));
        }

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);

        juce::TemporaryFile temp (target);

        if (! temp.getFile().replaceWithData (blob.getData(), blob.getSize()) || ! temp.overwriteTargetFileWithTemporary())
            throw Error ("cannot write " + target.getFullPathName());

        return 0;
    }

    throw Error ("usage: ostra state show FILE | ostra state save OUT [--set ID=VALUE]...", 2);
}
} // namespace ostra::cli
