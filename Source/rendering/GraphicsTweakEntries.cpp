/*
 * Fills the tweak bar with the rendering switches, counters and reload buttons. Each variable is
 * handed over as an address inside Graphics or its shader manager, so both must outlive the
 * entries. Entries go into the group set last, which makes the order of the calls matter; nesting
 * and closing the groups come at the end, when all three have entries.
 */
#include "rendering/GraphicsTweakEntries.h"

#if VANTORIN_DEVELOPMENT

#include <string>

#include "core/TweakBar.h"
#include "core/TweakLibrary.h"
#include "rendering/Graphics.h"

namespace Vantorin {

void AddGraphicsTweakEntries(Graphics& graphics, TweakBar& bar) {
    Graphics* g = &graphics;
    ShaderManager& shaders = graphics.shaderManager_;
    const int rw = TweakBar::ReadWrite, ro = TweakBar::ReadOnly;
    bar.SetGroup("GRAPHICS");
    // The capture refers to the shader manager itself, not to the local name, so it stays valid
    // after this function returns.
    bar.AddButton(
        "Reload Shaders", [&shaders] { shaders.ReloadShaders(); }, "label='Reload Shaders'");
    bar.AddButton(
        "Reload Textures", [g] { g->ReloadTextures(); }, "label='Reload Textures'");
    bar.AddVar(rw, "Debug Draw", TW_TYPE_BOOLCPP, &g->debugDraw_, "");
    bar.AddVar(rw, "Toon Shader", TW_TYPE_BOOLCPP, &shaders.toonShader_, "");
    bar.AddVar(rw, "Animate Models", TW_TYPE_BOOLCPP, &g->animateModels_, "");
    // The type constant must match the field's width and sign, since the bar receives only an
    // address; the counters are read-only because drawing code updates them.
    bar.AddVar(ro, "Draw Prims", TW_TYPE_INT32, &g->drawCalls_, "");
    bar.AddVar(ro, "Culled Objs", TW_TYPE_INT32, &g->culledObjects_, "");
    bar.AddVar(ro, "NonCulled Objs", TW_TYPE_INT32, &g->drawnObjects_, "");
    bar.AddVar(rw, "Num Models", TW_TYPE_UINT32, &g->modelCount_, "");
    bar.AddVar(rw, "Num Sprites", TW_TYPE_UINT32, &g->spriteCount_, "");
    bar.AddVar(rw, "Post Process", TW_TYPE_UINT32, &shaders.postProcess_, "");
    bar.SetGroup("LIGHTING");
    bar.AddVar(ro, "Lights", TW_TYPE_UINT32, &g->lightCount_, "");
    bar.AddVar(ro, "Point Lights", TW_TYPE_UINT32, &g->pointLightCount_, "");
    bar.AddVar(ro, "Dir Lights", TW_TYPE_UINT32, &g->dirLightCount_, "");
    bar.AddVar(rw, "Point Light", TW_TYPE_BOOLCPP, &g->pointLightsOn_, "");
    bar.AddVar(rw, "Dir Light", TW_TYPE_BOOLCPP, &g->dirLightsOn_, "");
    bar.AddVar(rw, "Debug Draw Lights", TW_TYPE_BOOLCPP, &g->debugDrawLights_, "");
    bar.AddVar(rw, "Max Num Point Lights", TW_TYPE_UINT32, &g->maxPointLights_, "");
    bar.SetGroup("POSTPROCESS");
    bar.AddVar(rw, "Screen Quad Scale", TW_TYPE_FLOAT, &shaders.screenQuadScale_, "");
    bar.AddVar(rw, "Edge Thinkness", TW_TYPE_FLOAT, &shaders.edgeThickness_, "step=0.01");
    // The array already stands for the address of its first float, so it takes no ampersand.
    bar.AddVar(rw, "Edge Color", TW_TYPE_DIR3F, shaders.edgeColour_, "");
    bar.AddVar(rw, "Cross Hatch", TW_TYPE_BOOLCPP, &shaders.crossHatch_, "");

    const std::string& name = bar.GetName();
    // For a bar named "Main" this gives "Main/LIGHTING group=GRAPHICS", which puts the first group
    // inside the second.
    TwDefine((name + "/LIGHTING group=GRAPHICS").c_str());
    TwDefine((name + "/POSTPROCESS group=GRAPHICS").c_str());
    for (const char* group : {"GRAPHICS", "LIGHTING", "POSTPROCESS"}) {
        bar.SetGroup(group);
        bar.CloseGroup();
    }
}

}  // namespace Vantorin

#endif
