#pragma once
// The scene file's variable list: every variable that a counted reference
// holds, written once, with each reference written as its index into the
// list; and the value lists of the run-time snapshot.
//
// Variable list: long count, then each variable's record (kind code first).
// Reference: long 1 and the index, or long 0.
// Value list (files from 2.239): long count, then per reference long 0 (left
// out of saved state), or long 1, string name and the variable's record.
#include "engine/scene/scene_variable.h"

#include <vector>

namespace tarvik {

// Writes every held variable, in the order they were made, and numbers them
// for the references written next.
void SaveVariableList(Archive& archive);
// Forgets the numbering and lets go of the variables read last; those that
// nothing else holds are deleted.
void CleanupVariableList();
// False when the list is cut short (what was read stays).
bool LoadVariableList(Archive& archive, float version);
void WriteVariableReference(Archive& archive, const VariableReference& reference);
VariableReference ReadVariableReference(Archive& archive);
// The variables as last read, in file order (null entries for unknown kinds).
const std::vector<VariableReference>& GetVariableList();

void WriteVariableValues(const std::vector<VariableReference>& references, Archive& archive);
// An entry whose name no reference has, or whose kind differs, is read and
// dropped. False when the list cannot be read on (an unknown kind or the end
// of the data).
bool ReadVariableValues(const std::vector<VariableReference>& references, Archive& archive, float version);

// Walking areas store their references through the list, and procedures
// store into variables through the scene's resolver.
void InstallSceneVariables();

} // namespace tarvik
