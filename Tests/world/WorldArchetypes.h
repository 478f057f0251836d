#pragma once

#include <cctype>
#include <string>

#include "core/TempFolder.h"

namespace Vantorin {

// The small archetypes that planets and regions are made of, for tests and
// benchmarks without the game's data: a zero transform, an empty region, a
// regular planet's component, and a planet's decorations (ozone and
// mountains as boxes, clouds, lightning and rain as sprites).
inline void WriteWorldArchetypes(const TempFolder& folder) {
    folder.Write("Components/Transforms/Zero.kvd", "[Position] 0 , 0 , 0 [Rotation] 0 , 0 , 0");
    folder.Write("Components/Regions/None.kvd", "");
    folder.Write("Components/Planets/Regular.kvd", "[Type] REGULAR");
    folder.Write("Components/Models/Box.kvd",
                 "[ModelName] Crate [TextureName] rock [Size] 10 , 10 , 10 "
                 "[Color] 1 , 1 , 1 , 1 [GlowColor] 3 , 3 , 3 , 1 [GlowFrequency] 2 "
                 "[Deformable] 0");
    folder.Write("Components/Sprites/Puff.kvd", "cloud 40 , 20 1 , 1 , 1 , 1 0");
    for (const char* name : {"Ozone", "Mountain", "BridgeArch"})
        folder.Write(std::string("Objects/") + name + ".kvd", "Transform Zero.kvd Model Box.kvd");
    for (const char* name : {"Cloud", "Lightning", "Rain"})
        folder.Write(std::string("Objects/") + name + ".kvd", "Transform Zero.kvd Sprite Puff.kvd");
    folder.Write("Objects/BridgeLink.kvd", "Transform Zero.kvd Model Box.kvd Sprite Puff.kvd");
    folder.Write("Objects/Place.kvd", "Transform Zero.kvd Region None.kvd");
}

// What the main level's fog and world generation make, over the archetypes
// above: the fog and the new-planet pop-up as sprites 128 wide, and the four
// planet kinds (radius 1, resized by the generator).
inline void WriteFogArchetypes(const TempFolder& folder) {
    folder.Write("Components/Sprites/Fog.kvd", "fogBlock 128 , 128 1 , 1 , 1 , 1 0");
    folder.Write("Objects/Fog.kvd", "Transform Zero.kvd Sprite Fog.kvd");
    folder.Write("Components/Sprites/NewPlanet.kvd", "newplanet 128 , 128 1 , 1 , 1 , 1 0");
    folder.Write("Objects/NewPlanet.kvd", "Transform Zero.kvd Sprite NewPlanet.kvd");
    folder.Write("Components/Bodys/Unit.kvd",
                 "[Mass] 1 [Restitution] 0 [Friction] 0 [Resistance] 0 [IsRigid] 1 "
                 "[IsPassable] 0 [Attenuate] 0 [ID] 0 [ShapeType] SPHERE [Radius] 1");
    folder.Write("Components/Models/Unit.kvd",
                 "[ModelName] Sphere [TextureName] rock [Size] 1 , 1 , 1 "
                 "[Color] 1 , 1 , 1 , 1 [GlowColor] 3 , 3 , 3 , 1 [GlowFrequency] 2 "
                 "[Deformable] 0");
    for (const char* kind : {"Regular", "Sand", "Ice", "Abandoned"}) {
        std::string upper = kind;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        folder.Write(std::string("Components/Planets/") + kind + ".kvd", "[Type] " + upper);
        folder.Write(std::string("Objects/") + kind + "Planet.kvd",
                     std::string("Transform Zero.kvd Body Unit.kvd Model Unit.kvd "
                                 "Region None.kvd Planet ") +
                         kind + ".kvd");
    }
}

}  // namespace Vantorin
