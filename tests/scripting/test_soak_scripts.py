"""The soak tool's verdicts: whose conditions a capture carries, and what the
board held at each CPI of its command log."""

import os
import sys
import unittest

sys.path.insert(0, os.environ['VN_TOOLS_DIR'])
import soak_scripts as soak  # noqa: E402

SCRIPTS = [soak.Conditions(120, 2), soak.Conditions(250, 3), soak.Conditions(380, 4)]


class CaptureJudgeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.judge = soak.CaptureJudge(SCRIPTS)

    def test_verdicts(self):
        # (script that asked, exposure and gain the board held, verdict, words of the detail)
        cases = [
            (0, (120, 2.0), 'own', ''),
            # The program sends the gain in thousandths, truncated.
            (1, (250, 2.999), 'own', ''),
            (0, (250, 3.0), 'other', 'script 2'),
            (2, (120, 2.0), 'other', 'script 1'),
            (0, (120, 4.0), 'mixed', 'gain of script 3'),
            # The exposure a handshake sets, no script's: fitted.
            (0, (10, 2.0), 'unknown', 'exposure x gain 20.0'),
        ]
        for script, (exposure, gain), verdict, words in cases:
            with self.subTest(script=script, exposure=exposure, gain=gain):
                y = [float(v) for v in self.judge.samples_at(exposure, gain)]
                got, detail = self.judge.judge(script, y)
                self.assertEqual(got, verdict, detail)
                self.assertIn(words, detail)

    def test_scripts_that_share_a_gain(self):
        judge = soak.CaptureJudge([soak.Conditions(120, 2), soak.Conditions(600, 2)])
        self.assertEqual(judge.judge(1, list(judge.samples_at(600, 2.0)))[0], 'own')
        self.assertEqual(judge.judge(0, list(judge.samples_at(600, 2.0))), ('other', 'script 2 (600 ms, gain 2)'))

    def test_a_capture_of_the_other_length_is_named(self):
        verdict, detail = self.judge.judge(0, [500.0] * 1280)
        self.assertEqual((verdict, detail), ('unknown', '1280 samples instead of 1400'))

    def test_a_script_sending_one_setting_takes_the_panels_other(self):
        judge = soak.CaptureJudge([soak.Conditions(120, 2), soak.Conditions(250, 3, 'gain'),
                                   soak.Conditions(380, 4, 'exposure')])
        # (script that asked, exposure and gain the board held, verdict)
        cases = [
            (1, (120, 3.0), 'own'),  # its gain, script 1's exposure
            (1, (100, 3.0), 'own'),  # its gain, the handshake's exposure
            (1, (120, 2.0), 'other'),  # script 1's gain instead of its own
            (2, (380, 2.0), 'own'),  # its exposure, script 1's gain
            (2, (380, 1.0), 'own'),  # its exposure, the board's own gain
            (2, (120, 3.0), 'mixed'),  # neither of its own
            (0, (120, 3.0), 'mixed'),  # a script sending both takes none of the panel's
        ]
        for script, (exposure, gain), verdict in cases:
            with self.subTest(script=script, exposure=exposure, gain=gain):
                got, detail = judge.judge(script, [float(v) for v in judge.samples_at(exposure, gain)])
                self.assertEqual(got, verdict, detail)

    def test_forms_are_read_from_the_script_argument(self):
        self.assertEqual(soak.parse_conditions('90:5'), soak.Conditions(90.0, 5.0, 'one'))
        self.assertEqual(soak.parse_conditions('90:5:gain'), soak.Conditions(90.0, 5.0, 'gain'))
        self.assertEqual(str(soak.parse_conditions('90:5:exposure')), '90 ms only')
        with self.assertRaises(Exception):
            soak.parse_conditions('90:5:sometimes')
        args = soak.parse_arguments(['prog', '--script', '120:2', '--script', '250:3:gain', '--separate-writes', '1'])
        self.assertEqual([c.form for c in args.scripts], ['separate', 'gain'])

    def test_one_sample_off_is_not_own(self):
        y = list(self.judge.samples_at(120, 2.0))
        y[700] += 3
        self.assertEqual(self.judge.judge(0, y)[0], 'unknown')


class CommandLogTest(unittest.TestCase):
    def test_conditions_in_force_at_each_cpi(self):
        # SINT 92 ms is a backslash byte, which the log doubles.
        log = ['RALL', 'SINT\\x78\\x00', 'SGDB\\xd0\\x07', 'CPI0', 'SINT\\\\\\x00', 'CPI0', 'TEST', 'CPI1',
               'SGDB\\xb8\\x0b', 'CPI0']
        self.assertEqual(dict(soak.conditions_at_each_cpi(log)),
                         {(120, 2.0): 1, (92, 2.0): 2, (92, 3.0): 1})

    def test_lost_reasons_are_counted(self):
        closed = ('warning: [PyLink] closed the link to the script on port 40000 : '
                  'its capture request ended without a capture: the board was lost')
        lines = [closed, 'warning: something else', closed]
        self.assertEqual(dict(soak.lost_reasons(lines)), {'the board was lost': 2})


if __name__ == '__main__':
    unittest.main()
