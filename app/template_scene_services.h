#pragma once
// The item templates' pictures through the scene's material library.
namespace tarvik {

void InstallTemplateSceneServices();

} // namespace tarvik
