/*
 * Holds the Scheme source that festival runs to speak numbered passages, as one raw string. The
 * voice is selected first, because the speed is then appended to its engine parameters as "-r". A
 * loop from 1 to the count in passages.txt synthesises each passage, saves its sound and writes
 * its timing file.
 */
#include "narration/festival_script.h"

namespace pondrix::narration {

// Within a token the start is set once, by the first word with syllables, while each such word
// overwrites the end. A number read out as three words thus gets one span, from the first word's
// start to the third's end. A token without such a word still writes "- -", so the lines stay in
// step with the tokens.
std::string_view festival_script() {
  // A token's words are its daughters in the Token relation; punctuation that festival keeps
  // as a word has no syllables and is passed over.
  return R"scheme((voice_cmu_us_slt_arctic_hts)
(define (pondrix_read name)
  (let ((fd (fopen name "rb")) (text nil))
    (set! text (fread 1048576 fd))
    (fclose fd)
    text))
(set! hts_engine_params
      (append hts_engine_params (list (list "-r" (parse-number (pondrix_read "speed.txt"))))))
(define (pondrix_spoken word)
  (item.relation.daughter1 word 'SylStructure))
(define (pondrix_write_times out token)
  (let ((start nil) (end nil))
    (mapcar
     (lambda (word)
       (if (pondrix_spoken word)
           (begin
             (if (not start)
                 (set! start (item.feat word "R:SylStructure.daughter1.daughter1.segment_start")))
             (set! end (item.feat word "word_end")))))
     (item.daughters token))
    (if start
        (format out "%f %f\n" start end)
        (format out "- -\n"))))
(define (pondrix_narrate i)
  (let ((utt (utt.synth (eval (list 'Utterance 'Text
                                    (pondrix_read (format nil "passage%d.txt" i))))))
        (out (fopen (format nil "timing%d.txt" i) "w"))
        (token nil))
    (utt.save.wave utt (format nil "passage%d.wav" i) 'riff)
    (format out "%d %d\n"
            (cadr (assoc 'num_samples (wave.info (utt.wave utt))))
            (cadr (assoc 'sample_rate (wave.info (utt.wave utt)))))
    (set! token (utt.relation.first utt 'Token))
    (while token
      (pondrix_write_times out token)
      (set! token (item.next token)))
    (fclose out)))
(set! pondrix_count (parse-number (pondrix_read "passages.txt")))
(set! pondrix_i 1)
(while (<= pondrix_i pondrix_count)
  (pondrix_narrate pondrix_i)
  (set! pondrix_i (+ pondrix_i 1)))
)scheme";
}

}  // namespace pondrix::narration
