#pragma once

#include "tools/resgen/canvas.h"
#include "tools/resgen/content.h"

namespace resgen {

// The pictures of one question, at whatever size the canvas has. Built-in questions and demo
// packages draw the same kinds of picture at slightly different sizes.
void draw_question_backdrop(Canvas& canvas, const QuestionContent& q);
void draw_question_page(Canvas& canvas, const QuestionContent& q);
void draw_pondrix(Canvas& canvas, const QuestionContent& q, int index);
// The hand of the child who drew the question's pondrix, for its page and its thumbnail.
Hand pondrix_hand(const QuestionContent& q, int index);
void draw_pondrix_thumbnail(Canvas& canvas, const QuestionContent& q, int index);
void draw_truth_poster(Canvas& canvas, const QuestionContent& q);
void draw_portrait(Canvas& canvas, Motif subject, Colour tint);

}  // namespace resgen
