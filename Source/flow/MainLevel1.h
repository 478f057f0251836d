#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Singleton.h"
#include "core/Vector3.h"
#include "flow/LevelState.h"
#include "flow/MusicPlaylist.h"
#include "world/WorldGrid.h"

namespace Vantorin {

class GameObject;

// The main level, "MainLevel1": the explored world. It owns the world grid
// and installs the fog-of-war hooks in it: every cell gets a fog object,
// frontier cells may get a planet generated under their fog, the fog of each
// frontier cell takes the shape of the revealed cells around it, the view
// circles reveal cells around their owners, and a revealed cell fades its fog
// and announces its planets.
//
// Its music is "MajesticSpace" and "Quorvel" in turn, each once, starting
// with "Quorvel" (see MusicPlaylist); leaving the level stops the music and
// the effects.
//
// The level's set-up (the level file's objects, the players) and its grid
// step live in MainLevel1.cpp; the hooks in MainLevel1Fog.cpp.
class MainLevel1 : public Singleton<MainLevel1>, public LevelState {
public:
    // Builds the grid with the six hooks; the path counter starts at 1.
    MainLevel1();
    ~MainLevel1() override;

    // Lists the music tracks (the assets are loaded before the level).
    void Load() override;
    // Loads the level file and sets the match rules up (the win rule alone
    // active).
    void Initialize() override;
    // The music, the level's own step, then WorldGrid::Update.
    void Update() override;
    // Stops the music and effects, ends the level (LevelState::EndLevel),
    // then resets the grid.
    void Free() override;
    // Empties the music list.
    void Unload() override;

    // The tracks played in turn; a restart keeps the list and its position.
    const MusicPlaylist& GetMusic() const { return music_; }
    // Lists the level's tracks in their order, for any playlist that plays
    // the level's music.
    static void ListMusic(MusicPlaylist& playlist);

    WorldGrid& GetWorldGrid() { return worldGrid_; }
    // Numbers the paths made in the level: the transport registry's counter
    // (1 when game logic is made, never reset); 0 without a current one.
    int NextPathNumber();
    int GetPathCounter() const;

    // The hooks (see WorldGrid::Hooks).
    // Cell created: makes the cell's fog object ("Objects/Fog.kvd") at its
    // centre, alpha 1.
    void CreateFog(WorldCell* cell, const Vector3& centre, int slot);
    // New frontier cell: one attempt at a planet under its fog.
    void GeneratePlanet(WorldCell* cell, int);
    // Changed cell: its first tile code.
    void InitFogTile(WorldCell* cell);
    // Just before a cell is revealed: its fog starts fading, its planets are
    // revealed and pop up.
    void RevealCell(WorldCell* cell);
    // Every frame: shapes the fog of the frontier cells whose neighbourhood
    // changed (WorldGrid::GetShapingCells; the others keep their shape),
    // then reveals around every view circle.
    void PlaceFogTiles();
    // After the frame's reveals: the cells revealed together fade out as one
    // patch of fog. Each keeps full fog towards the others and opens towards
    // everything else, as the frontier's tiles do (the cells round the patch
    // open towards it at once), so the patch has soft edges and no seams; a
    // cell revealed alone fades as a puff.
    void ShapeFadingFog();
    // Every frame for every revealed cell: the fog sinks and fades. Once it
    // has faded the fog object is destroyed and the answer is false (the
    // cell leaves the walk).
    bool FadeRevealedFog(Handle<GameObject>& fog);

    // The fog tile code of a cell from the pattern of revealed neighbours:
    // 0-15 side bits (8 +y, 4 -x, 2 +x, 1 -y), 100-109 special shapes.
    static int ComputeFogTileCode(const WorldCell* cell);

    // The level's own step for a frame of `dt` seconds: the first player's
    // object flies by its left stick and the active camera glides after it.
    void Explore(float dt);

    // What the pause menu moves while it is open: the level's pointer (the
    // body that follows the mouse on the game plane), the mouse point seen
    // last, the screen-space cursor and the tooltip next to it. The level
    // fills them; a handle that resolves to nothing is passed over.
    Handle<GameObject> mouseSelector_;
    Vector3 lastMouseWorld_;
    Handle<GameObject> mouseCursor_;
    Handle<GameObject> mouseText_;

private:
    static WorldGrid::Hooks MakeHooks();

    WorldGrid worldGrid_;
    MusicPlaylist music_;
    // The fog tile last given to each cell's fog object, by cell index:
    // the object's id and the code. The shape is only set again when the
    // code changes; the id tells a cell of a reset grid from the old one.
    struct AppliedFogTile {
        uint32_t fog = 0;
        int code = -1;
    };
    std::vector<AppliedFogTile> appliedFogTiles_;
    // The cells revealed by this frame's reveals, for ShapeFadingFog.
    std::vector<WorldCell*> revealedNow_;
};

}  // namespace Vantorin
