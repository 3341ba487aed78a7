#pragma once

#include <functional>

#include "tools/resgen/crayon.h"

namespace resgen {

// Everything the children draw: the animals, the things in their answers, the little pictures
// beside the facts, and whole small scenes.
enum class Motif {
  // animals
  Zebra,
  Lion,
  Snake,
  Turtle,
  Rabbit,
  Kangaroo,
  Rhinoceros,
  Camel,
  Elephant,
  Giraffe,
  Hedgehog,
  Cat,
  Dog,
  Fish,
  Dinosaur,
  Butterfly,
  Octopus,
  Bird,
  // things
  Sun,
  Moon,
  Star,
  Cloud,
  Rain,
  Rainbow,
  Flower,
  Tree,
  House,
  Rocket,
  Boat,
  Heart,
  Crown,
  Balloon,
  Tv,
  MusicNotes,
  Cake,
  Barcode,
  Paintbrush,
  Lollipop,
  Carrot,
  IceCream,
  Apple,
  Ball,
  // icons beside the facts
  Fly,
  SoundWaves,
  Bone,
  Leaf,
  Drop,
  Clock,
  Magnifier,
  Rock,
  Globe,
  Eye,
  Shield,
  Nose,
  Arrow,
  Ruler,
  Flag,
  Pride,
  Horn,
  JellyBean,
  Hand,
  // small scenes
  Sea,
  Waves,
  Sky,
  NightSky,
  MoonPhases,
};

// Draws the motif centred in the box, as large as fits while keeping its proportions; mirrored
// turns it to face the other way.
void draw_motif(Crayon& crayon, Motif motif, Box box, bool mirrored = false);

// Draws with the crayon as a drawing that the picture's layout checks against its words, for
// drawings made of parts rather than of one motif.
void draw_checked(Crayon& crayon, const std::function<void()>& drawing);

}  // namespace resgen
