// The two demo packages, "sea" and "sky": three questions each, with six children's answers and
// the facts that the truth posters explain.
#include "tools/resgen/content.h"

namespace resgen {

namespace {

using M = Motif;

// Builds the "sea" package by value. Its string_views point at string literals, which live as long
// as the program, so copying the package is cheap in text and leaves nothing dangling; text
// assembled at run time could not be used here without an owner. The name is written verbatim into
// the folder path and into package.json, so it must be plain in both. It also begins each
// picture's canvas name, as in "sea/q1/index.png", which seeds the strokes, so renaming the
// package redraws its pictures.
DemoPackage sea() {
  // The braces fill the structs by position: name, title, emblem, tint, questions; then per
  // question caption, subject, tint, truth title, answers, facts. Neighbouring texts share a type,
  // so swapping name with title, or an answer's text with its artist, would still compile. The
  // tint 0x1f78b4 becomes 31/255, 120/255, 180/255, about 0.12, 0.47, 0.71. A long text is split
  // into adjacent literals that the compiler joins, so each piece but the last needs its trailing
  // space or two words run together.
  return {"sea",
          "The Sea",
          M::Sea,
          rgb(0x1f78b4),
          {{"Why is the sea salty ?",
            M::Sea,
            rgb(0x1f78b4),
            "Salt washed out of the rocks",
            {{"Because the fish cry when they are sad, and tears are salty.", M::Fish, "Mia, 7"},
             {"A giant spilled his bag of crisps in the sea!", M::Cake, "Leo, 6"},
             {"The mermaids put salt on their chips.", M::Fish, "Ava, 8"},
             {"So the sea does not go bad, like pickles in a jar.", M::Drop, "Sam, 5"},
             {"The whales get sweaty when they swim too fast.", M::Sun, "Lily, 9"},
             {"Somebody forgot to turn off the salt shaker under the sea.", M::Waves, "Ben, 7"}},
            {{"Rain falls on the land and slowly washes tiny bits of salt and other minerals out "
              "of the rocks.",
              M::Rain},
             {"Rivers carry this salt all the way down to the sea.", M::Waves},
             {"The sun warms the sea and water evaporates into the air, but the salt stays "
              "behind in the sea.",
              M::Sun},
             {"This has gone on for millions of years. A litre of sea water holds about 35 grams "
              "of salt.",
              M::Drop},
             {"Some salt also comes from hot springs and volcanoes on the sea floor.", M::Rock}}},
           {"Why do waves roll onto the beach ?",
            M::Waves,
            rgb(0x00838f),
            "The wind makes the waves",
            {{"The sea is trying to give the beach a hug.", M::Heart, "Zoe, 6"},
             {"The fish are all blowing bubbles at the same time.", M::Fish, "Max, 8"},
             {"The waves want to build sandcastles too!", M::House, "Emma, 5"},
             {"A big whale is splashing about in its bath.", M::Waves, "Noah, 7"},
             {"The moon is tickling the sea, and the sea giggles.", M::Moon, "Ruby, 9"},
             {"The waves are running away from the sharks!", M::Fish, "Finn, 6"}},
            {{"Most waves are made by the wind. Wind blowing over the sea pushes the water into "
              "ripples that grow into waves.",
              M::Cloud},
             {"A wave carries energy across the sea. The water itself mostly moves round in "
              "circles and stays where it is.",
              M::Waves},
             {"Near the beach the water gets shallow. The bottom of the wave slows down, the top "
              "tips over, and the wave breaks.",
              M::Sea},
             {"The stronger the wind, the longer it blows and the farther it travels over the "
              "sea, the bigger the waves.",
              M::Flag}}},
           {"Why does an octopus squirt ink, and where does it go ?",
            M::Octopus,
            rgb(0x8e24aa),
            "Ink is an octopus's escape trick",
            {{"It is writing a letter to its granny.", M::Heart, "Ella, 7"},
             {"It spilled its homework! The ink goes to the fish school.", M::Star, "Omar, 6"},
             {"The octopus is painting the sea in its favourite colour.", M::Paintbrush, "Nina, 8"},
             {"It is a magic trick: now you see me, now you don't!", M::Star, "Theo, 5"},
             {"The ink goes into the pens of the squids.", M::Paintbrush, "Ivy, 9"},
             {"It is making the night, so the fish can go to bed.", M::Moon, "Jack, 7"}},
            {{"When an octopus is frightened, it squirts a cloud of dark ink into the water.",
              M::Octopus},
             {"The ink cloud hides the octopus and confuses the hunter, so the octopus can swim "
              "away.",
              M::Eye},
             {"The ink is dark because of melanin, the same colouring that is in our skin and "
              "hair.",
              M::Magnifier},
             {"And where does it go? The cloud spreads out, gets thinner and thinner, and the "
              "sea washes it away.",
              M::Waves}}}}};
}

// Position decides where things land: the first question here is written to "sky/q1/", the second
// to "sky/q2/", and the package card takes its three pictures from the subjects in this same
// order. Moving a question therefore changes its folder, its strokes and the card. With three
// questions the card has no gap to fill, so the emblem Sky does not reach it; the Sky on the card
// is the first question's subject.
DemoPackage sky() {
  // Within a question the order of answers matters too. Answer k becomes pondrix k, and just the
  // first four also get a thumbnail and a large picture, so the fifth and sixth, such as the
  // blueberries and the blue crayons, have their page alone. The number of facts may differ
  // between questions, four for the first and five for the other two. Some facts lean on the one
  // before, as "This scattered blue light" does, so they need to stay in sequence.
  return {
      "sky",
      "The Sky",
      M::Sky,
      rgb(0x3949ab),
      {{"Why is the sky blue ?",
        M::Sky,
        rgb(0x1e88e5),
        "Air scatters the blue light",
        {{"Because blue is the sky's favourite colour.", M::Heart, "Leo, 6"},
         {"The sea is a mirror, and the sky copies it.", M::Waves, "Mia, 8"},
         {"Someone painted it blue, and the clouds are the bits they missed.", M::Paintbrush,
          "Ben, 7"},
         {"The sky is wearing its blue pyjamas.", M::Moon, "Zoe, 5"},
         {"It is full of blueberries floating way up high!", M::Balloon, "Sam, 9"},
         {"The birds coloured it in with blue crayons.", M::Bird, "Lily, 6"}},
        {{"Sunlight looks white, but it is made of all the colours of the rainbow.", M::Rainbow},
         {"When sunlight passes through the air, the tiny particles of the air scatter blue "
          "light much more than red light.",
          M::Sun},
         {"This scattered blue light reaches our eyes from every part of the sky, so the "
          "whole sky looks blue.",
          M::Eye},
         {"At sunset the light travels through much more air. Most of the blue is scattered "
          "away, so the sky turns orange and red.",
          M::Globe}}},
       {"Why don't we see stars in the daytime ?",
        M::NightSky,
        rgb(0x283593),
        "The stars are still there",
        {{"The stars sleep in the day because they work all night.", M::Moon, "Max, 7"},
         {"They are shy and hide behind the sun.", M::Sun, "Ava, 6"},
         {"They go to star school in the daytime.", M::House, "Noah, 8"},
         {"The sun switches them off to save electricity.", M::Star, "Emma, 5"},
         {"They fall into the sea and swim with the fish.", M::Fish, "Finn, 9"},
         {"The clouds keep them in a big bag until night.", M::Cloud, "Ruby, 7"}},
        {{"The stars are still in the sky in the daytime. They shine all the time.", M::Star},
         {"In the day, sunlight is scattered by the air and makes the whole sky bright.", M::Sun},
         {"The faint light of the stars is lost in the bright sky, like a torch in sunshine.",
          M::Eye},
         {"The Sun is a star too: the star closest to us.", M::Sun},
         {"On the Moon there is no air, so the sky there is black even in the daytime.", M::Moon}}},
       {"Why does the moon change its shape ?",
        M::MoonPhases,
        rgb(0x5e35b1),
        "We see different parts of the lit half",
        {{"A mouse nibbles the moon, because it is made of cheese.", M::Moon, "Omar, 7"},
         {"The moon goes on a diet and gets thin, then it eats cake again.", M::Cake, "Ella, 6"},
         {"The moon is shy and hides under a blanket.", M::Cloud, "Jack, 8"},
         {"It is a cookie, and the stars take bites out of it.", M::Star, "Nina, 5"},
         {"The moon likes trying different shapes, like play dough.", M::Heart, "Ivy, 9"},
         {"The moon goes to sleep and rolls over in bed.", M::Moon, "Theo, 6"}},
        {{"The Moon makes no light of its own. It shines because sunlight falls on it.", M::Sun},
         {"The Sun always lights up one half of the Moon.", M::Moon},
         {"The Moon travels around the Earth. As it moves, we see more or less of its lit "
          "half.",
          M::Globe},
         {"From new moon to full moon and back again takes about 29 and a half days.", M::Clock},
         {"These changing shapes are called the phases of the Moon.", M::MoonPhases}}}}};
}

// Builds the package that example_package() hands out. It is kept out of demo_packages(), so it is
// written below the examples root instead, with page texts that leave out the boxes of their
// lines.
DemoPackage rainbow() {
  // With a single question the card's subtitle reads "1 question", without the plural s. Its first
  // picture is that question's subject and the other two fall back to the emblem; both are Rainbow
  // here, so the card shows the same motif three times. Changing the emblem alone would change the
  // second and third pictures.
  return {"rainbow",
          "The Rainbow",
          M::Rainbow,
          rgb(0x00897b),
          {{"Why do we see a rainbow after the rain ?",
            M::Rainbow,
            rgb(0x00897b),
            "Sunlight splits in the raindrops",
            {{"The clouds painted a bridge so the rain can go home.", M::Paintbrush, "Ada, 6"},
             {"The sun and the rain made friends and drew a picture.", M::Heart, "Tom, 7"},
             {"A unicorn ran across the sky and left its colours behind.", M::Star, "Mila, 5"},
             {"It is a slide for the raindrops to play on.", M::Rain, "Kai, 8"},
             {"Somebody spilled a big box of crayons in the sky.", M::Flower, "Rosa, 6"},
             {"The sky is happy that the rain has stopped, so it smiles.", M::Sun, "Ezra, 9"}},
            {{"A rainbow appears when the sun shines on raindrops, while it rains or just "
              "after.",
              M::Sun},
             {"Sunlight looks white, but it is made of many colours mixed together.", M::Eye},
             {"Each raindrop bends the sunlight and spreads it out into its colours, like a "
              "tiny prism.",
              M::Drop},
             {"The colours always come in the same order: red, orange, yellow, green, blue, "
              "indigo and violet.",
              M::Rainbow},
             {"To see a rainbow, the sun must be behind you and the rain in front of you.",
              M::Cloud}}}}};
}

}  // namespace

// Returns a reference to one shared package, so callers can hold it or its views without copying.
const DemoPackage& example_package() {
  // A local static is built on the first call and kept until the program ends, which is what makes
  // returning a reference valid. Later calls reuse it, and the language guarantees a single
  // construction even if threads race to the first call.
  static const DemoPackage package = rainbow();
  return package;
}

// The order of the list is the order in which make_demo_packages writes the folders. The names
// must differ, since each one is a folder below the same root and equal names would overwrite each
// other's files.
const std::vector<DemoPackage>& demo_packages() {
  // Both packages are built together on the first call and copied into the vector from the
  // initializer list, a cost paid once. The vector is const, so references to its elements stay
  // valid for the rest of the run.
  static const std::vector<DemoPackage> packages = {sea(), sky()};
  return packages;
}

}  // namespace resgen
