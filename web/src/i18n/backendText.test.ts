import { afterEach, describe, expect, it } from 'vitest';
import { shownBackendText } from './backendText';
import { resetPageLang } from './lang';

const speak = (lang: 'ko' | 'en') => {
  localStorage.setItem('vq-settings', JSON.stringify({ lang }));
  resetPageLang();
};

describe('texts of the back end', () => {
  afterEach(() => {
    localStorage.clear();
    resetPageLang();
  });

  it.each([
    ['작업을 끝내지 못했어요.\n\nfatal: bad object', 'Could not finish the operation.\n\nfatal: bad object'],
    ['복사 실패 /w/한글.txt: No such file or directory (os error 2)', 'Copy failed: /w/한글.txt: No such file or directory (os error 2)'],
    ["'b.txt' 열기 실패: Permission denied (os error 13)", "Opening 'b.txt' failed: Permission denied (os error 13)"],
    ['비밀번호를 저장할 수 없습니다', 'The password cannot be saved'],
    ["'a/b.txt' 업로드 실패: 읽기 오류: Input/output error (os error 5)", "Uploading 'a/b.txt' failed: Read error: Input/output error (os error 5)"],
    ['원격 파일 열기 실패: No such file', 'Opening the remote file failed: No such file'],
    ['저장 지점을 만들었어요 (파일 3개).', 'Saved a commit (files: 3).'],
    ['서버에 올렸어요.', 'Uploaded to the server.'],
    ['Command nope not found', 'Command nope not found'],
  ])('%s', (ko, en) => {
    speak('en');
    expect(shownBackendText(ko)).toBe(en);
    speak('ko');
    expect(shownBackendText(ko)).toBe(ko);
  });
});
