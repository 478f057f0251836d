#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CachedComponent.h"
#include "core/ComponentLink.h"
#include "core/Handle.h"
#include "core/Singleton.h"
#include "core/Vector3.h"
#include "flow/CursorLevel.h"
#include "flow/MusicPlaylist.h"
#include "world/WorldGrid.h"

namespace Vantorin {

class Body;
class GameObject;
class Light;
class Planet;
class Sprite;
class Transform;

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
// The cursor, its tooltip, the speech bubble and the ghosts are CursorLevel's,
// which the Economy screen shares; under a bubble the level brings the first
// player to the speaker and zooms the camera in on it.
//
// The level's set-up (the level file's objects, the players) and its grid
// step live in MainLevel1.cpp; the hooks in MainLevel1Fog.cpp.
class MainLevel1 : public Singleton<MainLevel1>, public CursorLevel {
public:
    // Builds the grid with the six hooks; the path counter starts at 1.
    MainLevel1();
    ~MainLevel1() override;

    // Lists the music tracks (the assets are loaded before the level).
    void Load() override;
    // Sets the level up: the speech bubble, the black cover (opaque) and the
    // title logo (clear), the level file, the starter planet with the hero
    // train and its two passenger carts, the developer
    // keys, the match rules (the win rule alone active), the pointer, the
    // light, the cursor (drawn only as the overlay), the tooltip, the
    // economy's ghosts, the camera's depth, the start industry and housing
    // in the first player's queue, and the announcements at 8 and 13 s and
    // the start buildings' placement at 16 s. A level file without a camera
    // or a first player is reported.
    void Initialize() override;
    // In order: the level's time, the fade-in, the logo, the music, the
    // light's turn, the developer cell-circle test, the ghosts' pulse, the
    // cursor and tooltip, the tooltip's fade, the cursor's colour, the
    // speech bubble, the camera after the first player, the world grid.
    void Update() override;
    // Stops the music and effects, destroys every object, clears the events
    // (the pending announcements and placement with them) and the level's
    // registries, takes the overlay and the economy's calls back, gives back
    // a time multiplier a bubble holds, then resets the grid.
    void Free() override;
    // Empties the music list.
    void Unload() override;

    // 16 s after Initialize: the start housing at 120 degrees and the start
    // industry at 60 on the starter planet, full size, not collidable, with
    // one "pop". A start building the player has placed already, holds on
    // the mouse, or that is gone is left alone; one without room goes back
    // to the player's queue.
    void PlaceStartBuildings();

    // The announcements at 8 and 13 s.
    static const char* const kWelcomeText;
    static const char* const kLocomotivesText;
    // The player's train and the carts it starts with.
    static constexpr const char* kHeroTrainFile = "Objects/HeroTrain.kvd";
    static constexpr const char* kPassengerCartFile = "Objects/PassengerCart.kvd";
    // Steps 10 to 12 of Initialize: the hero train standing on the starter
    // planet with two passenger carts coupled; its object (empty without a
    // planet).
    static Handle<GameObject> MakeHeroTrain(Planet* starter);

    // True except while the developer cell-circle test runs (P clears it).
    bool cellCirclesOff_ = true;
    Handle<GameObject> testLight_;
    Handle<GameObject> cellCircles_[8];
    // What Update reads every frame: the light's Light, the circles'
    // Transforms and the first player's Body and Transform.
    CachedComponent<Light> light_;
    CachedComponent<Transform> cellCircleTransforms_[8];
    CachedComponent<Body> playerBody_;
    CachedComponent<Transform> playerTransform_;
    Handle<GameObject> startHousing_;
    Handle<GameObject> startIndustry_;
    // Game time since Initialize.
    float levelTime_ = 0.0f;
    bool fadeInDone_ = false;
    // The sprites of level objects, which may go before Free (the editor's
    // delete): kept by their objects' handles.
    ComponentLink<Sprite> gameLogo_;
    ComponentLink<Sprite> blackScreen_;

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

protected:
    // Under a bubble: the first player onto the speaker, and the camera
    // zooming in to 400 units from it.
    void FaceSpeaker(const Vector3& at) override;

private:
    static WorldGrid::Hooks MakeHooks();
    // A level file without a camera or a first player is reported.
    void ReportMissingCameraOrPlayer() const;
    // Step 6 of Update.
    void StepCellCircles();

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
